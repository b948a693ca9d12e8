#pragma once

#include "platform/windows/WindowHelper.h"

#include <QGuiApplication>

namespace Ostrane::LongScroll {

// The window helpers where X11 windows exist; nothing on other platforms
// (the offscreen one of the tests).
struct NativeWindow
{
    static bool Available() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

    static void EnforceTopmost(quintptr handle)
    {
        if (Available())
            Platform::WindowHelper::EnforceTopmost(handle);
    }
    static void StopEnforceTopmost(quintptr handle)
    {
        if (Available())
            Platform::WindowHelper::StopEnforceTopmost(handle);
    }
    static void ForceTopmost(quintptr handle)
    {
        if (Available())
            Platform::WindowHelper::ForceTopmost(handle);
    }
    static bool HasCompositor() { return !Available() || Platform::WindowHelper::HasCompositor(); }
    static void SetBoundingRegion(quintptr handle, const QRegion& region)
    {
        if (Available())
            Platform::WindowHelper::SetBoundingRegion(handle, region);
    }
};

} // namespace Ostrane::LongScroll
