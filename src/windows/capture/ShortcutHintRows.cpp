#include "windows/capture/ShortcutHintRows.h"

#include "core/toolbar/BuiltinShortcutsStore.h"

#include <memory>

namespace Ostrane::Windows {
namespace {

using Core::Capture::CaptureSelectionMode;

QString KeyOr(const ShortcutHintRows::KeyText& keyText, const QString& id, const QString& fallback)
{
    const QString text = keyText ? keyText(id) : QString();
    return text.isEmpty() ? fallback : text;
}

QList<ShortcutHintRows::Row> PathRows(const ShortcutHintRows::PathState& path, const ShortcutHintRows::KeyText& keys,
                                      const QString& confirm)
{
    QList<ShortcutHintRows::Row> rows;
    const bool pen = path.Mode == CaptureSelectionMode::Pen;
    if (path.Closed) {
        if (pen)
            rows.append({QStringLiteral("拖动节点 / 控制柄"), QStringLiteral("微调选区轮廓")});
        rows.append({QStringLiteral("拖动内部 / 方向键"), QStringLiteral("移动选区")});
        rows.append({QStringLiteral("Ctrl Z"), QStringLiteral("撤回选区编辑")});
        rows.append({confirm, QStringLiteral("完成截图")});
        rows.append({QStringLiteral("中键"), QStringLiteral("贴到屏幕")});
    } else {
        if (path.Mode == CaptureSelectionMode::Freehand) {
            rows.append({QStringLiteral("按住左键拖动"), QStringLiteral("自由描绘选区轮廓")});
            rows.append({QStringLiteral("松开左键"), QStringLiteral("自动闭合选区")});
        }
        if (pen) {
            rows.append({QStringLiteral("单击"), QStringLiteral("添加选区节点")});
            rows.append({QStringLiteral("按住拖动"), QStringLiteral("调整曲线控制柄")});
            rows.append({QStringLiteral("点击起点 / Enter"), QStringLiteral("闭合选区")});
        }
        rows.append({QStringLiteral("右键 / Backspace"), QStringLiteral("撤回上一步")});
    }
    rows.append({QStringLiteral("Esc"), QStringLiteral("取消截图")});
    rows.append({QStringLiteral("R"), QStringLiteral("切回矩形选区")});
    rows.append(
        {KeyOr(keys, QStringLiteral("capture.colorpicker"), QStringLiteral("C")), QStringLiteral("复制光标处颜色")});
    rows.append({QStringLiteral("Shift"), QStringLiteral("切换取色格式（HEX / RGB）")});
    return rows;
}

} // namespace

QList<ShortcutHintRows::Row> ShortcutHintRows::Build(int mode, const std::optional<PathState>& path, bool toolActive,
                                                     const KeyText& keys)
{
    const QString confirm = KeyOr(keys, QStringLiteral("capture.confirm"), QStringLiteral("Enter"));
    const QString cancel = KeyOr(keys, QStringLiteral("capture.cancel"), QStringLiteral("Esc"));
    if (path && !toolActive &&
        (path->Mode == CaptureSelectionMode::Pen || path->Mode == CaptureSelectionMode::Freehand))
        return PathRows(*path, keys, confirm);

    const auto key = [&](const char* id, const char* fallback) {
        return KeyOr(keys, QLatin1String(id), QLatin1String(fallback));
    };
    QList<Row> rows;
    QString last = QStringLiteral("完成截图");
    switch (mode) {
    case NoSelection:
        rows = {{QStringLiteral("左键拖框"), QStringLiteral("框选区域")},
                {QStringLiteral("单击"), QStringLiteral("选中当前检测到的元素")},
                {key("capture.colorpicker", "C"), QStringLiteral("复制光标处颜色")},
                {QStringLiteral("Shift"), QStringLiteral("切换取色格式（HEX / RGB）")},
                {QStringLiteral("W / A / S / D"), QStringLiteral("微移光标（1px）")},
                {QStringLiteral("滚轮"), QStringLiteral("切换嵌套元素层级")},
                {QStringLiteral("按住 Alt"), QStringLiteral("显示参考线 / 十字准星")},
                {QStringLiteral("中键"), QStringLiteral("把检测到的元素直接贴图")},
                {key("capture.restore", "R"), QStringLiteral("恢复上一次截图框")}};
        break;
    case Selecting:
        rows = {{QStringLiteral("松开左键"), QStringLiteral("确认选区")},
                {QStringLiteral("按住 空格"), QStringLiteral("平移选区")},
                {QStringLiteral("中键"), QStringLiteral("不必松手，直接贴图")}};
        last = QStringLiteral("不必松手，直接完成截图");
        break;
    case Selected:
        rows = {{QStringLiteral("拖动选区"), QStringLiteral("移动位置")},
                {QStringLiteral("拖四周手柄"), QStringLiteral("调整大小")},
                {QStringLiteral("方向键"), QStringLiteral("微移选区（1px）")},
                {QStringLiteral("滚轮"), QStringLiteral("扩缩选区")},
                {QStringLiteral("Space"), QStringLiteral("切换上次使用的工具")},
                {QStringLiteral("双击"), QStringLiteral("复制并完成截图")},
                {QStringLiteral("中键"), QStringLiteral("贴到屏幕")},
                {key("capture.restore", "R"), QStringLiteral("恢复上一次截图框")},
                {key("capture.translate", "Ctrl+Q"), QStringLiteral("翻译选区")},
                {key("capture.saveas", "Ctrl+S"), QStringLiteral("另存为")},
                {key("capture.quicksave", "Ctrl+Shift+S"), QStringLiteral("快速保存到预设目录")}};
        break;
    case ToolActive:
        rows = {{QStringLiteral("拖动"), QStringLiteral("绘制当前工具")},
                {QStringLiteral("Ctrl + 点击"), QStringLiteral("选中 / 拖动已画图形")},
                {QStringLiteral("滚轮"), QStringLiteral("调整当前工具参数")},
                {key("capture.delete", "Delete"), QStringLiteral("删除选中标注")},
                {QStringLiteral("Space"), QStringLiteral("退出当前工具")},
                {key("capture.undo", "Ctrl+Z"), QStringLiteral("撤销")},
                {key("capture.redo", "Ctrl+Y"), QStringLiteral("重做")},
                {QStringLiteral("双击"), QStringLiteral("复制并完成截图")},
                {QStringLiteral("中键"), QStringLiteral("贴到屏幕")}};
        break;
    default:
        return {};
    }
    rows.append({confirm, last});
    rows.append({cancel, QStringLiteral("取消截图")});
    return rows;
}

ShortcutHintRows::KeyText ShortcutHintRows::CaptureGroupKeys()
{
    using Store = Core::BuiltinShortcutsStore;
    auto map =
        std::make_shared<const QMap<QString, Store::BuiltinShortcut>>(Store::LoadGroupMap(QStringLiteral("capture")));
    return [map](const QString& id) {
        const auto found = map->constFind(id);
        // Unbound: nothing to show, the caller's fallback or the label alone.
        if (found == map->constEnd() || (found->Key == 0 && found->Modifiers == 0))
            return QString();
        return Store::Format(*found);
    };
}

} // namespace Ostrane::Windows
