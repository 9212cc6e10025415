// OpenGL 3.3 core entry points of the game: one function pointer per GL function,
// filled once at start-up by loadGlFunctions through the window library's
// proc-address lookup. Code calls them by their GL names (glClear, glDrawElements...).
//
// The table lives in namespace tsgl and is brought into the global namespace with
// using-declarations, so our symbols never collide with the functions that libGL
// exports, and the UI back end keeps its own loader untouched. Include this header
// instead of any system GL header.
#pragma once
#ifdef GL_GLEXT_PROTOTYPES
#error "render/gl.h declares the GL functions itself; do not define GL_GLEXT_PROTOTYPES"
#endif
#include <GL/glcorearb.h>

// The 63 entry points in the order the loader asks for them.
#define TS_GL_ENTRY_POINTS(X)                                   \
    X(PFNGLCLEARPROC, glClear)                                  \
    X(PFNGLCLEARCOLORPROC, glClearColor)                        \
    X(PFNGLENABLEPROC, glEnable)                                \
    X(PFNGLDISABLEPROC, glDisable)                              \
    X(PFNGLVIEWPORTPROC, glViewport)                            \
    X(PFNGLCULLFACEPROC, glCullFace)                            \
    X(PFNGLDEPTHFUNCPROC, glDepthFunc)                          \
    X(PFNGLDEPTHMASKPROC, glDepthMask)                          \
    X(PFNGLBLENDFUNCPROC, glBlendFunc)                          \
    X(PFNGLPOLYGONOFFSETPROC, glPolygonOffset)                  \
    X(PFNGLGETSTRINGPROC, glGetString)                          \
    X(PFNGLDRAWELEMENTSPROC, glDrawElements)                    \
    X(PFNGLDRAWARRAYSPROC, glDrawArrays)                        \
    X(PFNGLPIXELSTOREIPROC, glPixelStorei)                      \
    X(PFNGLGETERRORPROC, glGetError)                            \
    X(PFNGLGENTEXTURESPROC, glGenTextures)                      \
    X(PFNGLDELETETEXTURESPROC, glDeleteTextures)                \
    X(PFNGLBINDTEXTUREPROC, glBindTexture)                      \
    X(PFNGLTEXIMAGE2DPROC, glTexImage2D)                        \
    X(PFNGLTEXPARAMETERIPROC, glTexParameteri)                  \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                  \
    X(PFNGLCREATESHADERPROC, glCreateShader)                    \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                    \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                  \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv)                      \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)            \
    X(PFNGLDELETESHADERPROC, glDeleteShader)                    \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                  \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                    \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                      \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                    \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)          \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                        \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)        \
    X(PFNGLUNIFORM1IPROC, glUniform1i)                          \
    X(PFNGLUNIFORM1FPROC, glUniform1f)                          \
    X(PFNGLUNIFORM2FVPROC, glUniform2fv)                        \
    X(PFNGLUNIFORM3FVPROC, glUniform3fv)                        \
    X(PFNGLUNIFORM4FVPROC, glUniform4fv)                        \
    X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv)            \
    X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)              \
    X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)              \
    X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)        \
    X(PFNGLGENBUFFERSPROC, glGenBuffers)                        \
    X(PFNGLBINDBUFFERPROC, glBindBuffer)                        \
    X(PFNGLBUFFERDATAPROC, glBufferData)                        \
    X(PFNGLBUFFERSUBDATAPROC, glBufferSubData)                  \
    X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                  \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray) \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)      \
    X(PFNGLVERTEXATTRIBDIVISORPROC, glVertexAttribDivisor)      \
    X(PFNGLDRAWELEMENTSINSTANCEDPROC, glDrawElementsInstanced)  \
    X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)              \
    X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)              \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)    \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus) \
    X(PFNGLDRAWBUFFERSPROC, glDrawBuffers)                      \
    X(PFNGLREADBUFFERPROC, glReadBuffer)                        \
    X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)        \
    X(PFNGLTEXSUBIMAGE2DPROC, glTexSubImage2D)                  \
    X(PFNGLREADPIXELSPROC, glReadPixels)                        \
    X(PFNGLMAPBUFFERRANGEPROC, glMapBufferRange)                \
    X(PFNGLUNMAPBUFFERPROC, glUnmapBuffer)

namespace tsgl {
#define TS_GL_DECLARE(type, name) extern type name;
TS_GL_ENTRY_POINTS(TS_GL_DECLARE)
#undef TS_GL_DECLARE
} // namespace tsgl

#define TS_GL_USING(type, name) using tsgl::name;
TS_GL_ENTRY_POINTS(TS_GL_USING)
#undef TS_GL_USING

// Maps a zero-terminated GL function name to its address, or null.
using GlProcLookup = void* (*)(const char* name);

// Fills the table in order through the lookup. Every missing entry point prints
// "GL: falta %s" on standard error and the rest are still loaded; true only when
// all 63 were found. Call once, after the context is current.
bool loadGlFunctions(GlProcLookup getProc);
