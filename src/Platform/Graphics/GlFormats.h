#pragma once
// Platform-internal: how each device format is stored in GL and read back.
#include "Platform/Graphics/GlHeaders.h"
#include "Platform/Graphics/GraphicsTypes.h"

#include <array>

namespace plat::gl
{

struct GlFormat
{
    GLenum internalFormat = 0; // 0: GL cannot hold the format
    GLenum format = 0;         // upload and read-back layout of the device's bytes
    GLenum type = 0;
    bool compressed = false;
    // Texture swizzle so that sampling gives what the device format promises (L8 as grey, A8 as
    // black with alpha, X8R8G8B8 with alpha 1).
    std::array<GLint, 4> swizzle{GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
};

GlFormat GetGlFormat(Format format);

// A colour as GL takes it: red, green, blue, alpha from 0 to 1.
void ColorOf(Color color, float out[4]);

// Depth-stencil renderbuffer storage of a depth format; 0 for other formats.
GLenum GetGlDepthFormat(Format format);

} // namespace plat::gl
