// Opens a session file the way the program does and checks that it holds the
// built-in example session; the acceptance check runs it on the file the
// program wrote. Exit status 0 when it does, 1 with the reason otherwise.
#include <chrono>
#include <cstdio>
#include <string>

#include <ondrel/diagnosis/example_trace.hpp>
#include <ondrel/diagnosis/session_file_open.hpp>
#include <ondrel/model/session_file.hpp>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: session-file-check <file.odsession>\n");
        return 2;
    }
    const std::string path = argv[1];
    const auto opened = ondrel::diagnosis::open_session_file(path);
    if (!opened) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), opened.error().c_str());
        return 1;
    }
    const auto bytes = ondrel::model::read_session_file_bytes(path);
    const auto stored = bytes ? ondrel::model::decode_session_file(bytes->text(), path,
                                                                   std::chrono::system_clock::now())
                              : tl::expected<ondrel::model::StreamSession, std::string>(
                                    tl::unexpect, bytes.error());
    if (!stored || *stored != ondrel::diagnosis::build_example_session()) {
        std::fprintf(stderr, "%s: does not hold the example session\n", path.c_str());
        return 1;
    }
    std::printf("%s: opened, %zu access units, %zu findings\n", path.c_str(),
                opened->access_units.size(), opened->findings.size());
    return 0;
}
