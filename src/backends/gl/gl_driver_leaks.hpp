#pragma once

namespace pc {

// Mesa keeps a little memory for good on every GL context it makes. The leak checker of
// sanitizer builds leaves these libraries' allocations out. A few come from the driver's
// generated shader code, where the unwinder stops after one frame and names whichever library
// lies nearby (the sanitizer runtimes); our own code keeps frame pointers, so a leak of ours
// always shows our frames and is never hidden by these.
inline constexpr const char* kGlDriverLeaks =
    "leak:swrast_dri.so\nleak:libLLVM-15.so\nleak:libEGL_mesa.so\nleak:libEGL.so\nleak:libGLdispatch.so\n"
    "leak:libGLX.so\nleak:libGL.so\nleak:libubsan.so\nleak:libasan.so\n";

}  // namespace pc
