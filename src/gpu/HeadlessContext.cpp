#include "gpu/HeadlessContext.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <sstream>

#include "gpu/Device.h"

namespace orvella::gpu {

namespace {
[[noreturn]] void eglFail(const char* step) {
    std::ostringstream s;
    s << "Headless OpenGL context: " << step << " failed (EGL error 0x" << std::hex << eglGetError() << ")";
    throw GpuError(s.str());
}
} // namespace

HeadlessContext::HeadlessContext() {
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless"))
        throw GpuError("Headless OpenGL context: EGL_MESA_platform_surfaceless is not available");
    EGLDisplay display =
        eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) eglFail("eglGetPlatformDisplay");
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) eglFail("eglInitialize");
    display_ = display;
    if (!eglBindAPI(EGL_OPENGL_API)) eglFail("eglBindAPI");
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                 4,
                                 EGL_CONTEXT_MINOR_VERSION,
                                 5,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                 EGL_NONE};
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) eglFail("eglCreateContext (OpenGL 4.5 core)");
    context_ = context;
    makeCurrent();
    device_ = std::make_shared<Device>();
    Device::setSystemDefault(device_);
}

HeadlessContext::~HeadlessContext() {
    if (Device::systemDefault() == device_) Device::setSystemDefault(nullptr);
    device_.reset();
    Device::contextWillBeDestroyed();
    if (context_) {
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display_, context_);
    }
    if (display_) eglTerminate(display_);
}

HeadlessContext& HeadlessContext::shared() {
    // Kept for the whole process: GPU objects cached by other modules outlive any scope.
    static HeadlessContext* instance = new HeadlessContext();
    return *instance;
}

void HeadlessContext::makeCurrent() {
    if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) eglFail("eglMakeCurrent");
}

} // namespace orvella::gpu
