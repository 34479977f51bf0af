#pragma once
// Platform-internal: the GL 3.3 core API (plus the few later entry points we use when the driver
// has them), called directly through libOpenGL.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
