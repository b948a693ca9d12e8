#pragma once

#include <QLineEdit>
#include <QWidget>

namespace Ostrane::Controls {

class ContinuousBorder;
class TextBlock;

class NotchCells;

// A value shown as a row of thin notch cells that fill from the left, with
// an optional numeric input box and suffix. A press or drag on the row sets
// the value on cell boundaries; the box takes whole numbers typed as digits.
class NotchedSlider : public QWidget
{
    Q_OBJECT

public:
    explicit NotchedSlider(QWidget* parent = nullptr);

    double Value() const { return m_value; }
    double Minimum() const { return m_minimum; }
    double Maximum() const { return m_maximum; }
    int CellCount() const { return m_cellCount; }
    QString Suffix() const { return m_suffix; }
    bool ShowInput() const { return m_showInput; }

    void SetValue(double value);
    // Throws std::invalid_argument when the minimum lies above the maximum.
    void SetMinimum(double minimum);
    void SetMaximum(double maximum);
    void SetCellCount(int count);
    void SetSuffix(const QString& suffix);
    void SetShowInput(bool show);

    double Step() const;
    static double GetCellThreshold(int index, int count, double minimum, double maximum);
    // Cells present and the filled ones.
    int PresentCellCount() const;
    bool IsCellFilled(int index) const;
    // x in the row's coordinates.
    void UpdateValueFromPointer(double x);
    QString GetDisplayText() const;

    QWidget* CellsHost() const;
    QLineEdit* InputBox() const { return m_inputBox; }
    ContinuousBorder* InputPanel() const { return m_inputPanel; }

signals:
    void ValueChanged(double value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class NotchCells;

    void Coerce();
    void RebuildCells();
    void SyncInputText();
    void CommitInput();

    double m_value = 0;
    double m_minimum = 0;
    double m_maximum = 100;
    int m_cellCount = 10;
    QString m_suffix;
    bool m_showInput = true;

    NotchCells* m_cells;
    ContinuousBorder* m_inputPanel;
    QLineEdit* m_inputBox;
    TextBlock* m_suffixText;
};

} // namespace Ostrane::Controls
