#pragma once

namespace Ostrane::Core::Scripting {

// What a workflow result holds; None stands for "no input".
enum class ActionContentKind
{
    None = 0,
    Image = 1,
    Text = 2,
};

} // namespace Ostrane::Core::Scripting
