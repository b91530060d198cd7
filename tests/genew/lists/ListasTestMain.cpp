// The dialog tests run inside the program's own QApplication, as the form tests do.
#include <platform/ui/UiTestMain.cpp>
