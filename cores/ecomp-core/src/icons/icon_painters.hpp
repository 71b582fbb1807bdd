#pragma once

#include "icons/icon_canvas.hpp"

namespace ondrel::ecomp {

// Each draws the icons of its own range and refuses every other id.
bool paint_icons_0_29(IconId icon, IconCanvas& canvas);
bool paint_icons_30_49(IconId icon, IconCanvas& canvas);
bool paint_icons_50_73(IconId icon, IconCanvas& canvas);
bool paint_icons_74_99(IconId icon, IconCanvas& canvas);
bool paint_icons_100_130(IconId icon, IconCanvas& canvas);
bool paint_icons_131_152(IconId icon, IconCanvas& canvas);
bool paint_icons_153_176(IconId icon, IconCanvas& canvas);
bool paint_icons_177_194(IconId icon, IconCanvas& canvas);
bool paint_icons_195_212(IconId icon, IconCanvas& canvas);
bool paint_icons_213_229(IconId icon, IconCanvas& canvas);

}  // namespace ondrel::ecomp
