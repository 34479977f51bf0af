#pragma once
// Platform-internal: the GL 3.3 core API (plus the few later entry points we use when the driver
// has them), called directly through libOpenGL.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>

namespace plat::gl
{

// What the device asks of GL, counted where it asks (GlCallCounts in GlSystem.h reads it): each
// state change makes llvmpipe revalidate, so the frame benchmark shows how many a draw costs.
struct CallCounts
{
    std::uint64_t stateCalls = 0;
    std::uint64_t draws = 0;
    std::uint64_t uploads = 0;
    std::uint64_t uploadBytes = 0;
};
inline CallCounts g_callCounts;

inline void CountState()
{
    ++g_callCounts.stateCalls;
}
inline void CountDraw()
{
    ++g_callCounts.draws;
}
inline void CountUpload(GLsizeiptr bytes, const void* data)
{
    if (data == nullptr)
        return;
    ++g_callCounts.uploads;
    g_callCounts.uploadBytes += static_cast<std::uint64_t>(bytes);
}

} // namespace plat::gl

// The counted calls: binds, attribute pointers, sampler parameters, enables and disables; draws;
// buffer uploads. A macro does not expand inside itself, so each still reaches GL's own function.
#define glBindBuffer(...) (::plat::gl::CountState(), ::glBindBuffer(__VA_ARGS__))
#define glBindTexture(...) (::plat::gl::CountState(), ::glBindTexture(__VA_ARGS__))
#define glBindVertexArray(...) (::plat::gl::CountState(), ::glBindVertexArray(__VA_ARGS__))
#define glBindFramebuffer(...) (::plat::gl::CountState(), ::glBindFramebuffer(__VA_ARGS__))
#define glBindRenderbuffer(...) (::plat::gl::CountState(), ::glBindRenderbuffer(__VA_ARGS__))
#define glBindSampler(...) (::plat::gl::CountState(), ::glBindSampler(__VA_ARGS__))
#define glVertexAttribPointer(...) (::plat::gl::CountState(), ::glVertexAttribPointer(__VA_ARGS__))
#define glEnableVertexAttribArray(...) (::plat::gl::CountState(), ::glEnableVertexAttribArray(__VA_ARGS__))
#define glDisableVertexAttribArray(...) (::plat::gl::CountState(), ::glDisableVertexAttribArray(__VA_ARGS__))
#define glBindVertexBuffer(...) (::plat::gl::CountState(), ::glBindVertexBuffer(__VA_ARGS__))
#define glVertexAttribFormat(...) (::plat::gl::CountState(), ::glVertexAttribFormat(__VA_ARGS__))
#define glVertexAttribBinding(...) (::plat::gl::CountState(), ::glVertexAttribBinding(__VA_ARGS__))
#define glSamplerParameteri(...) (::plat::gl::CountState(), ::glSamplerParameteri(__VA_ARGS__))
#define glSamplerParameterf(...) (::plat::gl::CountState(), ::glSamplerParameterf(__VA_ARGS__))
#define glSamplerParameterfv(...) (::plat::gl::CountState(), ::glSamplerParameterfv(__VA_ARGS__))
#define glEnable(...) (::plat::gl::CountState(), ::glEnable(__VA_ARGS__))
#define glDisable(...) (::plat::gl::CountState(), ::glDisable(__VA_ARGS__))
#define glDrawArrays(...) (::plat::gl::CountDraw(), ::glDrawArrays(__VA_ARGS__))
#define glDrawElements(...) (::plat::gl::CountDraw(), ::glDrawElements(__VA_ARGS__))
#define glDrawElementsBaseVertex(...) (::plat::gl::CountDraw(), ::glDrawElementsBaseVertex(__VA_ARGS__))
#define glBufferData(target, size, data, usage)                                                              \
    (::plat::gl::CountUpload(size, data), ::glBufferData(target, size, data, usage))
#define glBufferSubData(target, offset, size, data)                                                          \
    (::plat::gl::CountUpload(size, data), ::glBufferSubData(target, offset, size, data))
