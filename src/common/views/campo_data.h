#pragma once
// A date box where typing starts a new date: the first digit after the box got the focus (or
// over the empty date) goes into the day, and the next ones run on through month and year,
// as the user types "01122026". Without it a digit typed in a full section was dropped, and
// the empty date took no digit at all.
#include <QDateEdit>

namespace zepra::views {

class CampoData : public QDateEdit {
public:
    explicit CampoData(QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool novaDigitacao_ = true;  // the next digit replaces the whole date
};

} // namespace zepra::views
