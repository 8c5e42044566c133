#include "campo_data.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace zepra::views {

CampoData::CampoData(QWidget* parent) : QDateEdit(parent) {}

void CampoData::focusInEvent(QFocusEvent* e) {
    novaDigitacao_ = true;
    QDateEdit::focusInEvent(e);
}

void CampoData::mousePressEvent(QMouseEvent* e) {
    novaDigitacao_ = true;
    QDateEdit::mousePressEvent(e);
}

void CampoData::keyPressEvent(QKeyEvent* e) {
    const QString texto = e->text();
    const bool digito = texto.size() == 1 && texto.front().isDigit();
    if (digito && e->modifiers() == Qt::NoModifier && novaDigitacao_) {
        novaDigitacao_ = false;
        // the empty date shows no sections to type into
        if (date() == minimumDate() && !specialValueText().isEmpty()) setDate(QDate::currentDate());
        setCurrentSection(sectionAt(0));
        setSelectedSection(currentSection());
    } else if (!digito) {
        // moving with the arrows or Tab keeps what is typed from there on
        const int k = e->key();
        if (k != Qt::Key_Slash && k != Qt::Key_Backspace && k != Qt::Key_Delete) novaDigitacao_ = false;
    }
    QDateEdit::keyPressEvent(e);
}

} // namespace zepra::views
