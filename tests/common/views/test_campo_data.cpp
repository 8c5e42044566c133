// Digits typed over a date box replace the date, wherever the click put the cursor and also
// over the empty date.
#include "common/views/campo_data.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using zepra::views::CampoData;

namespace {

const QDate kVazia(1752, 9, 14);

struct CasoDigitacao {
    const char* nome;
    QDate antes;      ///< kVazia: the empty date
    double cliqueEm;  ///< where the box is clicked, as a fraction of its width; < 0: reached by Tab
    const char* digitado;
    QDate depois;
};

class DigitacaoData : public ::testing::TestWithParam<CasoDigitacao> {};

TEST_P(DigitacaoData, DigitosSubstituemAData) {
    const CasoDigitacao& c = GetParam();
    QWidget janela;
    auto* layout = new QVBoxLayout(&janela);
    auto* antes = new QLineEdit(&janela);
    auto* campo = new CampoData(&janela);
    layout->addWidget(antes);
    layout->addWidget(campo);
    campo->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    campo->setMinimumDate(kVazia);
    campo->setSpecialValueText(QStringLiteral(" "));
    campo->setDate(c.antes);
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    antes->setFocus();
    if (c.cliqueEm < 0)
        QTest::keyClick(antes, Qt::Key_Tab);
    else
        QTest::mouseClick(campo->findChild<QLineEdit*>(), Qt::LeftButton, {},
                          QPoint(static_cast<int>(campo->width() * c.cliqueEm), campo->height() / 2));
    ASSERT_TRUE(campo->hasFocus());
    QTest::keyClicks(campo, QString::fromLatin1(c.digitado));
    EXPECT_EQ(campo->date(), c.depois) << campo->text().toStdString();
    // and again, after leaving the box and coming back
    antes->setFocus();
    QTest::mouseClick(campo->findChild<QLineEdit*>(), Qt::LeftButton, {},
                      QPoint(campo->width() / 2, campo->height() / 2));
    QTest::keyClicks(campo, QStringLiteral("02012027"));
    EXPECT_EQ(campo->date(), QDate(2027, 1, 2)) << campo->text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Casos, DigitacaoData,
    ::testing::Values(CasoDigitacao{"clique_no_ano", QDate(2026, 12, 18), 0.5, "01112025", QDate(2025, 11, 1)},
                      CasoDigitacao{"clique_no_mes", QDate(2026, 12, 18), 0.3, "05032024", QDate(2024, 3, 5)},
                      CasoDigitacao{"clique_no_dia", QDate(2026, 12, 18), 0.05, "31012026", QDate(2026, 1, 31)},
                      CasoDigitacao{"pelo_tab", QDate(2026, 12, 18), -1, "15062026", QDate(2026, 6, 15)},
                      CasoDigitacao{"data_vazia", kVazia, 0.3, "01122026", QDate(2026, 12, 1)}),
    [](const auto& info) { return std::string(info.param.nome); });

} // namespace
