// Entry points of the Linux port: the concrete platform facilities on GTK, WebKitGTK, PulseAudio, X11,
// libcurl, libsecret and libsodium. Only files below src/plataforma/linux/ include their headers.
#pragma once
