#pragma once

#include <QtGlobal>

// Codes of the per-thread last error of NativeMethods, shown after "错误码：".
namespace Ostrane::Platform::NativeError {

constexpr quint32 Success = 0;
// 1 to 255: the X protocol error the server answered (3 BadWindow, 10 BadAccess, ...).
// 1000 + the xcb connection error: 1001 socket or stream error, 1002 extension
// not supported, 1003 out of memory, 1004 request too long, 1005 no usable
// display given, 1006 no such screen, 1007 file-descriptor passing failed.
constexpr quint32 ConnectionBase = 1000;
// The server lacks the extension the call needs (or an old version of it).
constexpr quint32 ExtensionMissing = 1100;
// An argument the call cannot use (a zero handle, an unknown index).
constexpr quint32 InvalidArgument = 1101;
// The server gave no usable answer (an empty or malformed reply).
constexpr quint32 NoReply = 1102;
// 10000 + errno: a failed system call (the pump's wake-up descriptor, poll).
constexpr quint32 SystemBase = 10000;

} // namespace Ostrane::Platform::NativeError
