#include "frontend/screenshot.h"

#include <cstdio>
#include <string>

#include "platform/app/app.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/store/data_folder.h"

namespace kast {

std::string screenshot::FileName(double seconds) {
    // Hundredths keep two captures in the same second apart.
    char buf[48];
    std::snprintf(buf, sizeof buf, "shot_%.2f.png", seconds);
    return buf;
}

void screenshot::Update(float /*dt*/) {
    if (Input::GetKeyDown(Key::Space)) {
        App::CaptureScreen(DataFilePath(FileName(Time::time)), 2);
    }
}

} // namespace kast
