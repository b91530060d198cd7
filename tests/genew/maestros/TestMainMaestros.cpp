// The master forms run inside the program's own application, as in the program.
#include <platform/ui/UiTestMain.cpp>
