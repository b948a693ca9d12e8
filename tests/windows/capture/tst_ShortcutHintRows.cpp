#include "windows/capture/ShortcutHintRows.h"

#include <QTest>

using Ostrane::Core::Capture::CaptureSelectionMode;
using Ostrane::Windows::ShortcutHintRows;
using Row = ShortcutHintRows::Row;
using Rows = QList<Row>;

Q_DECLARE_METATYPE(Rows)
Q_DECLARE_METATYPE(std::optional<ShortcutHintRows::PathState>)

namespace {

// Every id unbound: the rows show their fallbacks.
QString Unbound(const QString&)
{
    return {};
}

QString Bound(const QString& id)
{
    if (id == QLatin1String("capture.confirm"))
        return QStringLiteral("Space");
    if (id == QLatin1String("capture.undo"))
        return QStringLiteral("Ctrl+U");
    if (id == QLatin1String("capture.colorpicker"))
        return QStringLiteral("P");
    return {};
}

const Rows PathTail{{u"Esc"_qs, u"取消截图"_qs},
                    {u"R"_qs, u"切回矩形选区"_qs},
                    {u"C"_qs, u"复制光标处颜色"_qs},
                    {u"Shift"_qs, u"切换取色格式（HEX / RGB）"_qs}};

} // namespace

class tst_ShortcutHintRows : public QObject
{
    Q_OBJECT

private slots:
    void rowsOfEveryMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<Rows>("expected");
        const Row confirm{u"Enter"_qs, u"完成截图"_qs};
        const Row cancel{u"Esc"_qs, u"取消截图"_qs};
        QTest::newRow("0 no selection") << 0
                                        << Rows{{u"左键拖框"_qs, u"框选区域"_qs},
                                                {u"单击"_qs, u"选中当前检测到的元素"_qs},
                                                {u"C"_qs, u"复制光标处颜色"_qs},
                                                {u"Shift"_qs, u"切换取色格式（HEX / RGB）"_qs},
                                                {u"W / A / S / D"_qs, u"微移光标（1px）"_qs},
                                                {u"滚轮"_qs, u"切换嵌套元素层级"_qs},
                                                {u"按住 Alt"_qs, u"显示参考线 / 十字准星"_qs},
                                                {u"中键"_qs, u"把检测到的元素直接贴图"_qs},
                                                {u"R"_qs, u"恢复上一次截图框"_qs},
                                                confirm,
                                                cancel};
        QTest::newRow("1 selecting") << 1
                                     << Rows{{u"松开左键"_qs, u"确认选区"_qs},
                                             {u"按住 空格"_qs, u"平移选区"_qs},
                                             {u"中键"_qs, u"不必松手，直接贴图"_qs},
                                             {u"Enter"_qs, u"不必松手，直接完成截图"_qs},
                                             cancel};
        QTest::newRow("2 selected") << 2
                                    << Rows{{u"拖动选区"_qs, u"移动位置"_qs},
                                            {u"拖四周手柄"_qs, u"调整大小"_qs},
                                            {u"方向键"_qs, u"微移选区（1px）"_qs},
                                            {u"滚轮"_qs, u"扩缩选区"_qs},
                                            {u"Space"_qs, u"切换上次使用的工具"_qs},
                                            {u"双击"_qs, u"复制并完成截图"_qs},
                                            {u"中键"_qs, u"贴到屏幕"_qs},
                                            {u"R"_qs, u"恢复上一次截图框"_qs},
                                            {u"Ctrl+Q"_qs, u"翻译选区"_qs},
                                            {u"Ctrl+S"_qs, u"另存为"_qs},
                                            {u"Ctrl+Shift+S"_qs, u"快速保存到预设目录"_qs},
                                            confirm,
                                            cancel};
        QTest::newRow("3 tool active") << 3
                                       << Rows{{u"拖动"_qs, u"绘制当前工具"_qs},
                                               {u"Ctrl + 点击"_qs, u"选中 / 拖动已画图形"_qs},
                                               {u"滚轮"_qs, u"调整当前工具参数"_qs},
                                               {u"Delete"_qs, u"删除选中标注"_qs},
                                               {u"Space"_qs, u"退出当前工具"_qs},
                                               {u"Ctrl+Z"_qs, u"撤销"_qs},
                                               {u"Ctrl+Y"_qs, u"重做"_qs},
                                               {u"双击"_qs, u"复制并完成截图"_qs},
                                               {u"中键"_qs, u"贴到屏幕"_qs},
                                               confirm,
                                               cancel};
        QTest::newRow("any other mode: nothing") << 7 << Rows{};
    }
    void rowsOfEveryMode()
    {
        QFETCH(int, mode);
        QTEST(ShortcutHintRows::Build(mode, std::nullopt, mode == 3, &Unbound), "expected");
    }

    void pathModes_data()
    {
        QTest::addColumn<std::optional<ShortcutHintRows::PathState>>("path");
        QTest::addColumn<Rows>("expected");
        const Rows closedTail{{u"拖动内部 / 方向键"_qs, u"移动选区"_qs},
                              {u"Ctrl Z"_qs, u"撤回选区编辑"_qs},
                              {u"Enter"_qs, u"完成截图"_qs},
                              {u"中键"_qs, u"贴到屏幕"_qs}};
        QTest::newRow("pen, closed") << std::optional<ShortcutHintRows::PathState>({CaptureSelectionMode::Pen, true})
                                     << (Rows{{u"拖动节点 / 控制柄"_qs, u"微调选区轮廓"_qs}} + closedTail + PathTail);
        QTest::newRow("freehand, closed")
            << std::optional<ShortcutHintRows::PathState>({CaptureSelectionMode::Freehand, true})
            << (closedTail + PathTail);
        QTest::newRow("freehand, open") << std::optional<ShortcutHintRows::PathState>(
                                               {CaptureSelectionMode::Freehand, false})
                                        << (Rows{{u"按住左键拖动"_qs, u"自由描绘选区轮廓"_qs},
                                                 {u"松开左键"_qs, u"自动闭合选区"_qs},
                                                 {u"右键 / Backspace"_qs, u"撤回上一步"_qs}} +
                                            PathTail);
        QTest::newRow("pen, open") << std::optional<ShortcutHintRows::PathState>({CaptureSelectionMode::Pen, false})
                                   << (Rows{{u"单击"_qs, u"添加选区节点"_qs},
                                            {u"按住拖动"_qs, u"调整曲线控制柄"_qs},
                                            {u"点击起点 / Enter"_qs, u"闭合选区"_qs},
                                            {u"右键 / Backspace"_qs, u"撤回上一步"_qs}} +
                                       PathTail);
    }
    void pathModes()
    {
        QFETCH(std::optional<ShortcutHintRows::PathState>, path);
        // The path rows win over the mode while no tool is active.
        QTEST(ShortcutHintRows::Build(2, path, false, &Unbound), "expected");
    }

    void aToolOrTheRectangleModeShowsTheModeRows()
    {
        const Rows tool = ShortcutHintRows::Build(3, std::nullopt, true, &Unbound);
        QCOMPARE(
            ShortcutHintRows::Build(3, ShortcutHintRows::PathState{CaptureSelectionMode::Pen, false}, true, &Unbound),
            tool);
        QCOMPARE(ShortcutHintRows::Build(2, ShortcutHintRows::PathState{CaptureSelectionMode::Rectangle, false}, false,
                                         &Unbound),
                 ShortcutHintRows::Build(2, std::nullopt, false, &Unbound));
    }

    void boundKeysReplaceTheFallbacks()
    {
        const Rows rows = ShortcutHintRows::Build(3, std::nullopt, true, &Bound);
        QVERIFY(rows.contains(Row{u"Ctrl+U"_qs, u"撤销"_qs}));
        QVERIFY(rows.contains(Row{u"Space"_qs, u"完成截图"_qs}));
        QCOMPARE(ShortcutHintRows::Build(0, std::nullopt, false, &Bound).at(2), (Row{u"P"_qs, u"复制光标处颜色"_qs}));
    }
};

QTEST_APPLESS_MAIN(tst_ShortcutHintRows)
#include "tst_ShortcutHintRows.moc"
