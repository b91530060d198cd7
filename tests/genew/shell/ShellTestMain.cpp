// The shell's tests run inside the program's own QApplication, so that
// exceptions escaping event handlers reach the service form's handler.
#include <platform/ui/UiTestMain.cpp>
