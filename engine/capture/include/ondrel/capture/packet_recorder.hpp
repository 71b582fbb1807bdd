#pragma once

#include <ondrel/media/h264_depacketizer.hpp>
#include <ondrel/media/h265_depacketizer.hpp>
#include <ondrel/media/rtp_analyzer.hpp>

#include "ondrel/capture/session_draft.hpp"
#include "ondrel/capture/untracked_streams.hpp"

namespace ondrel::capture {

// What turns media packets into a session: the draft they are recorded in and
// the analyzer and depacketisers they pass through. The live capture and the
// capture replay are both one of these with their own clock and bookkeeping.
// Whoever reads the SDP configures the analyzer and depacketisers; recording
// only reads their configuration.
struct PacketRecorder {
    SessionDraft draft;
    media::H264Depacketizer h264;
    media::H265Depacketizer h265;
    media::RtpAnalyzer analyzer;
    // Packets of the SSRCs past kMaxTrackedStreams.
    UntrackedStreams untracked;
};

}  // namespace ondrel::capture
