#include "core/scripting/ScriptMethodTable.h"

#include "core/scripting/ScriptInteger.h"

#include <vector>

namespace Ostrane::Core::Scripting {

namespace {

struct MethodRule
{
    QStringView Method;
    int MinArguments;
    int MaxArguments;
    // The argument that carries the option word; a missing one reads as "".
    int OptionIndex;
    // Lower-case words, "" for "no option"; empty: any text (a result name).
    std::vector<QStringView> Options;
    // The first four arguments are x, y, width and height.
    bool Rectangle;
};

const std::vector<MethodRule>& Rules()
{
    // clang-format off
    static const std::vector<MethodRule> rules{
        {u"screenshot", 0, 1, 0,
         {u"", u"copy", u"pin", u"sticker", u"save", u"ocr", u"ocrtoast", u"vision", u"visionprompt", u"translate",
          u"matting", u"mattinggeneral", u"mattingportrait"}, false},
        {u"directscreenshot", 4, 5, 4,
         {u"", u"copy", u"pin", u"sticker", u"save", u"matting", u"mattinggeneral", u"mattingportrait"}, true},
        {u"pinfromclipboard", 0, 0, 0, {}, false},
        {u"destroyallpin", 0, 0, 0, {}, false},
        {u"toggleallstickers", 0, 0, 0, {}, false},
        {u"restorelaststicker", 0, 0, 0, {}, false},
        {u"translate", 0, 1, 0,
         {u"", u"screen", u"capture", u"image", u"imagetoimage", u"imagetotext", u"silent", u"clipboardsilent",
          u"text", u"clipboard", u"pin", u"sticker"}, false},
        {u"matting", 0, 1, 0,
         {u"", u"pin", u"sticker", u"general", u"portrait", u"mattinggeneral", u"mattingportrait"}, false},
        {u"screenrecord", 0, 1, 0, {u"", u"quick", u"fast", u"recordquick", u"quickrecord"}, false},
        {u"captureimage", 0, 1, 0, {}, false},
        {u"readclipboard", 1, 2, 0, {u"image", u"text"}, false},
        {u"recognizeresult", 0, 2, 0, {}, false},
        {u"translateresult", 1, 3, 0, {u"text", u"image"}, false},
        {u"mattingresult", 1, 3, 0, {u"default", u"general", u"portrait"}, false},
        {u"visionresult", 1, 2, 0, {u"default", u"prompt"}, false},
        {u"copyresult", 0, 1, 0, {}, false},
        {u"pinresult", 0, 1, 0, {}, false},
        {u"saveresult", 0, 1, 0, {}, false},
        {u"showresult", 0, 1, 0, {}, false},
    };
    // clang-format on
    return rules;
}

const MethodRule* FindRule(const QString& method)
{
    for (const MethodRule& rule : Rules()) {
        if (rule.Method == method)
            return &rule;
    }
    return nullptr;
}

bool IsRectangle(const QStringList& arguments)
{
    const auto x = ScriptInteger::Parse(arguments.at(0));
    const auto y = ScriptInteger::Parse(arguments.at(1));
    const auto width = ScriptInteger::Parse(arguments.at(2));
    const auto height = ScriptInteger::Parse(arguments.at(3));
    return x && y && width && height && *width >= 1 && *height >= 1;
}

} // namespace

bool ScriptMethodTable::Accepts(const QString& method, const QStringList& arguments)
{
    const MethodRule* rule = FindRule(method);
    if (!rule)
        return false;
    const auto count = arguments.size();
    if (count < rule->MinArguments || count > rule->MaxArguments)
        return false;
    if (rule->Rectangle && !IsRectangle(arguments))
        return false;
    if (rule->Options.empty())
        return true;
    const QString option = rule->OptionIndex < count ? arguments.at(rule->OptionIndex).toLower() : QString();
    for (const QStringView accepted : rule->Options) {
        if (option == accepted)
            return true;
    }
    return false;
}

} // namespace Ostrane::Core::Scripting
