/*
 * Reads and writes test files as raw bytes, loads the SQL fixture, fills the number lists that the
 * queries read, and compares a generated file with its expected bytes. Helpers that a test cannot
 * do without throw when their file fails, while LeArquivo returns empty bytes and leaves the
 * judgement to the comparison.
 */
#include "apoio_remessa.h"

#include "common/u_zepra.h"

#include <QFile>

#include <stdexcept>

namespace zepra::remessa::teste {

QString PastaTestes() { return QStringLiteral(ZEPRA_REMESSA_TESTES); }

QByteArray LeArquivo(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

QByteArray Esperado(const QString& nome) {
    const QString caminho = PastaTestes() + QStringLiteral("/esperados/") + nome;
    QFile f(caminho);
    // Throws, unlike LeArquivo, so an unreadable expected file cannot pass as an empty one.
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("arquivo esperado ausente: " + caminho.toStdString());
    return f.readAll();
}

void GravaArquivo(const QString& caminho, const QByteArray& bytes) {
    QFile f(caminho);
    // A short write counts as a failure too.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("não foi possível gravar " + caminho.toStdString());
}

void CarregaFixture(const db::Connection& conn) {
    const QByteArray sql = LeArquivo(PastaTestes() + QStringLiteral("/dados/fixture.sql"));
    if (sql.isEmpty()) throw std::runtime_error("fixture.sql ausente");
    conn.executeScript(sql.toStdString());
}

// Replaces the list's content; an empty vector just clears it. Doubles hold whole numbers exactly
// up to 2^53.
void Lista(const db::Connection& conn, int chave, const std::vector<long long>& numeros) {
    LimpaClausulaIn(conn, chave);
    std::vector<QVariant> valores;
    for (long long n : numeros) valores.emplace_back(static_cast<double>(n));
    if (!valores.empty()) InsereClausulaIn(conn, chave, valores);
}

namespace {

QList<QByteArray> linhas(const QByteArray& b) { return b.split('\n'); }

QString visivel(const QByteArray& linha) {
    QString s = QString::fromLatin1(linha);
    s.replace(u'\r', QStringLiteral("\\r"));
    return s;
}

} // namespace

::testing::AssertionResult MesmosBytes(const QByteArray& esperado, const QByteArray& obtido) {
    if (esperado == obtido) return ::testing::AssertionSuccess();
    const auto e = linhas(esperado), o = linhas(obtido);
    const qsizetype n = std::max(e.size(), o.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QByteArray le = i < e.size() ? e[i] : QByteArray();
        const QByteArray lo = i < o.size() ? o[i] : QByteArray();
        if (le == lo && i < e.size() && i < o.size()) continue;
        // The column counts bytes, not characters.
        qsizetype c = 0;
        while (c < le.size() && c < lo.size() && le[c] == lo[c]) ++c;
        return ::testing::AssertionFailure()
               << "primeira diferença na linha " << (i + 1) << ", coluna " << (c + 1)
               << " (esperados " << esperado.size() << " bytes, obtidos " << obtido.size()
               << ")\n  esperado: [" << visivel(le).toStdString() << "]"
               << (i < e.size() ? "" : " (fim do arquivo)") << "\n  obtido:   ["
               << visivel(lo).toStdString() << "]" << (i < o.size() ? "" : " (fim do arquivo)");
    }
    return ::testing::AssertionFailure() << "arquivos diferentes";
}

} // namespace zepra::remessa::teste
