#pragma once
// The Qt application of a window test program: created offscreen before the first test,
// destroyed after the last.
#include <QString>

class QWidget;

namespace zepra::test {

/// Makes sure the application exists (normally done before the first test).
void garanteAplicacao();

/// Saves a picture of the widget as <build>/telas/<nome>.png and returns the path.
QString salvaTela(QWidget& janela, const QString& nome);

} // namespace zepra::test
