// The sound settings last for the whole process, through every return to the login screen; a test begins as a new
// process does. The programs over the project name island_project_sound_settings_cleaned when they link, so that this
// file is in each of them although no test names it.
#include "project/base/sound_setting.h"
#include "support/base/clean_slate.h"

extern "C" void island_project_sound_settings_cleaned() {}

namespace project {

ON_EACH_TEST(SoundSettings) { SoundSetting::Forget(); }

}  // namespace project
