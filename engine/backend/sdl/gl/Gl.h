#pragma once
// The one place that says where GL comes from: libepoxy on the desktop (it must come before
// any other GL header); an Android build would include <GLES3/gl3.h> here instead.
#include <epoxy/gl.h>
