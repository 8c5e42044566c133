/*
 * Checks the JSON array text that LinhasJson builds row by row, where linha() opens an object and
 * numero() and texto() chain fields onto it. One test reads awkward texts back through Qt's
 * parser, so the escaping is judged by an independent reader. The other compares the raw text,
 * because a parsed number could hide lost digits.
 */
#include "common/linhas_json.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using zepra::LinhasJson;

namespace {

QJsonArray leia(const QString& texto) {
    QJsonParseError erro{};
    const auto doc = QJsonDocument::fromJson(texto.toUtf8(), &erro);
    EXPECT_EQ(erro.error, QJsonParseError::NoError) << erro.errorString().toStdString() << " em "
                                                    << texto.toStdString();
    EXPECT_TRUE(doc.isArray());
    return doc.array();
}

} // namespace

TEST(LinhasJson, TextsReadBackAsTheyWereWhateverTheyHold) {
    const QStringList textos = {
        QString(),
        QStringLiteral("E"),
        QStringLiteral("aspas \" e barra \\ e /"),
        QStringLiteral("controle \x01\b\t\n\r\x1f fim"),
        QStringLiteral("acentos ção ÂÉÍ, € e 𝄞"),
        QStringLiteral("\\u0041 não é escape"),
    };
    LinhasJson l;
    // Starts below zero so that the six rows carry -3 to 2, covering negative, zero and positive
    // numbers; row i must read back as i - 3.
    qlonglong n = -3;
    for (const QString& t : textos)
        l.linha().numero(QLatin1StringView("ord"), n++).texto(QLatin1StringView("sit"), t);
    EXPECT_EQ(l.linhas(), textos.size());
    const QJsonArray a = leia(l.json());
    ASSERT_EQ(a.size(), textos.size());
    for (qsizetype i = 0; i < textos.size(); ++i) {
        const QJsonObject o = a[i].toObject();
        EXPECT_EQ(o.size(), 2);
        EXPECT_EQ(o.value(QStringLiteral("sit")).toString(), textos[i]) << i;
        EXPECT_EQ(o.value(QStringLiteral("ord")).toInteger(), i - 3);
    }
}

TEST(LinhasJson, NumbersBeyondADoubleKeepEveryDigitAndAnEmptyListIsAnEmptyArray) {
    EXPECT_EQ(LinhasJson().json(), QStringLiteral("[]"));
    EXPECT_TRUE(LinhasJson().vazia());
    LinhasJson l;
    l.linha().numero(QLatin1StringView("seq"), 9007199254740993LL);
    // A row opened without fields still counts and comes out as {}.
    l.linha();
    // the database reads the text: 2^53 + 1 must not become 2^53
    EXPECT_EQ(l.json(), QStringLiteral("[{\"seq\":9007199254740993},{}]"));
}
