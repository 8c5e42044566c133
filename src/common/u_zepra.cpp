/*
 * Reads server facts (time, company, user, sequence values, single looked-up fields) and fills
 * ZEPRA.CLAUSULA_IN, a table of value lists told apart by CHAVE. On an insert the QVariant's type
 * selects one of three columns, and the value is then bound as text for the server to convert.
 * Inserting adds to a list, so a caller that wants a fresh one runs LimpaClausulaIn first.
 */
#include "u_zepra.h"

#include "common/db/error.h"
#include "common/db/transaction.h"

#include <QDate>

#include <stdexcept>

namespace zepra {
namespace {

enum class ColunaClausula { Numero, Data, Caracter };

// Delphi variant types 2-6 and 17 (small integer … currency, byte) are numbers; 7 dates;
// 256/258 texts. Int64, Boolean, Null and the rest are refused.
ColunaClausula colunaPara(const QVariant& v) {
    // Tested before the type, because a typed null would otherwise pass as a number, date or text.
    if (!v.isValid() || v.isNull()) throw std::runtime_error("Tipo de dado inválido!");
    switch (v.typeId()) {
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::Float: case QMetaType::Double: case QMetaType::UChar: case QMetaType::SChar:
        return ColunaClausula::Numero;
    case QMetaType::QDate: case QMetaType::QDateTime:
        return ColunaClausula::Data;
    case QMetaType::QString: case QMetaType::QByteArray:
        return ColunaClausula::Caracter;
    default:
        throw std::runtime_error("Tipo de dado inválido!");
    }
}

// The column name with the bracket that closes the INSERT's column list; only these fixed texts
// enter the statement, never the value.
const char* linhaColuna(ColunaClausula c) {
    switch (c) {
    case ColunaClausula::Numero: return "NUMERO ) ";
    case ColunaClausula::Data: return "DATA )";
    case ColunaClausula::Caracter: return "CARACTER ) ";
    }
    return "";
}

// Text form bound to :DADOS; the server turns it into the column's type.
QString textoDados(const QVariant& v, ColunaClausula c) {
    switch (c) {
    // Seventeen significant digits carry a double through text and back without loss: 0.1 travels
    // as 0.10000000000000001.
    case ColunaClausula::Numero: return QString::number(v.toDouble(), 'g', 17);
    case ColunaClausula::Data:
        // A QDate is sent as the day alone, such as 2026-12-01; a QDateTime goes down to the
        // second and loses its milliseconds.
        return v.typeId() == QMetaType::QDate
                   ? v.toDate().toString(Qt::ISODate)
                   : v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case ColunaClausula::Caracter:
        return v.typeId() == QMetaType::QByteArray ? QString::fromLatin1(v.toByteArray())
                                                   : v.toString();
    }
    return {};
}

} // namespace

QDateTime DataHoraServidor(const db::Connection& conn) {
    // clock_timestamp() moves on inside a transaction, where now() would keep returning the
    // transaction's start.
    return conn.queryValue("SELECT date_trunc('second', clock_timestamp())::timestamp AS \"Data\"")
        .toDateTime();
}

int EmpresaAtual(const db::Connection& conn) {
    return conn.queryValue("select ZEPRA_PKG_ZEPRA.Get_Empresa() AS EMPRESA").toInt();
}

QString NomeEmpresa(const db::Connection& conn, double empresa) {
    if (empresa <= 0) return QStringLiteral("<Todas>");
    auto r = conn.query(
        "select RAZAO_SOCIAL AS NOME from ZEPRA_FIS.EMPRESA WHERE Codigo_Empresa = :empresa",
        {{"empresa", empresa}});
    if (r.rows.empty()) return {};
    return r.rows[0][0].toString().toUpper();
}

QString UsuarioBanco(const db::Connection& conn) {
    // session_user: an enabled role (SET ROLE) must not change who is connected
    return conn.queryValue("select session_user AS \"USER\"").toString();
}

int CodigoUsuarioBanco(const db::Connection& conn) {
    return conn
        .queryValue("select oid::integer AS \"CODIGO_USER\" from pg_roles where rolname = session_user")
        .toInt();
}

double ProximoValorSequencia(const db::Connection& conn, const QString& sequencia) {
    const QString nome = sequencia.trimmed();
    try {
        // In PostgreSQL a failed statement aborts the whole transaction; the savepoint confines
        // the failure to this one. A number once drawn is not given back by a rollback, so gaps
        // are normal.
        db::Savepoint sp(conn);
        // the name is bound and resolved as a sequence, never pasted into the statement
        double v = conn.queryValue("SELECT nextval(CAST(:nome AS regclass))::float8 AS SEQUENCIAL",
                                   {{"nome", nome}})
                       .toDouble();
        sp.release();
        return v;
    } catch (const db::ConnectionError&) {
        // A lost connection keeps its own error type instead of being reported as a missing
        // sequence.
        throw;
    } catch (const std::exception&) {
        throw std::runtime_error(("Sequence " + nome + " não existe!").toStdString());
    }
}

QVariant BuscaValor(const db::Connection& conn, const QString& tabela, const QString& campos,
                    const QString& campoChave, const QString& condicaoExtra,
                    const QVariant& valorChave) {
    QString sql = "SELECT " + campos + " FROM " + tabela + " WHERE " + campoChave + " = :1";
    // AND binds tighter than OR, so without the brackets an OR in the extra condition would bypass
    // the key test.
    if (!condicaoExtra.isEmpty()) sql += "\nAND (" + condicaoExtra + ")";
    // the key travels as text; the server reads it as the key column's type
    QVariant chave = valorChave;
    // Dates, doubles and nulls are bound as they came, while an integer 42 goes as the text "42".
    // A null key matches no row, since "= NULL" is never true.
    if (chave.isValid() && !chave.isNull() && chave.typeId() != QMetaType::QDate &&
        chave.typeId() != QMetaType::QDateTime && chave.typeId() != QMetaType::Double)
        chave = chave.toString();
    auto r = conn.query(sql.toStdString(), {{"1", chave}});
    if (r.rows.empty() || r.columns.empty()) return {};
    return r.rows[0][0];
}

void LimpaClausulaIn(const db::Connection& conn, int chave) {
    conn.execute("DELETE FROM ZEPRA.CLAUSULA_IN WHERE CHAVE = :Chave", {{"Chave", chave}});
}

void InsereClausulaIn(const db::Connection& conn, int chave, const QVariant& valor) {
    const ColunaClausula coluna = colunaPara(valor);
    const std::string sql = std::string("INSERT INTO ZEPRA.CLAUSULA_IN ( CHAVE , \n") +
                            linhaColuna(coluna) + "\nVALUES ( :CHAVE , :DADOS )";
    conn.execute(sql, {{"CHAVE", chave}, {"DADOS", textoDados(valor, coluna)}});
}

// Sorts the values by target column while checking them, so a bad element throws before the
// transaction opens. The inserts then share one transaction, so a failure in one leaves nothing of
// the list behind. For example 1, "A" and 2 become one NUMERO insert of two rows and one CARACTER
// insert of one; a kind without values sends no statement.
void InsereClausulaIn(const db::Connection& conn, int chave, const std::vector<QVariant>& valores) {
    QStringList numeros, datas, textos;
    for (const auto& v : valores) {
        const ColunaClausula c = colunaPara(v);
        (c == ColunaClausula::Numero ? numeros : c == ColunaClausula::Data ? datas : textos)
            .append(textoDados(v, c));
    }
    // one statement per column kind, each a set-based insert of the whole list
    auto inserir = [&](const char* coluna, const char* tipo, const QStringList& lista) {
        if (lista.isEmpty()) return;
        conn.execute(std::string("INSERT INTO ZEPRA.CLAUSULA_IN ( CHAVE , ") + coluna +
                         " ) SELECT :CHAVE , CAST(x AS " + tipo +
                         ") FROM unnest(CAST(:DADOS AS text[])) AS x",
                     {{"CHAVE", chave}, {"DADOS", db::textArray(lista)}});
    };
    db::Transaction tx(conn);
    inserir("NUMERO", "numeric", numeros);
    inserir("DATA", "timestamp", datas);
    inserir("CARACTER", "text", textos);
    tx.commit();
}

QString SubstituiTexto(const QString& texto, const QString& procurado, const QString& novo) {
    // indexOf finds an empty text at any position without moving on, so the loop below would never
    // end.
    if (procurado.isEmpty()) return texto;
    QString out;
    out.reserve(texto.size());
    qsizetype from = 0;
    for (;;) {
        qsizetype at = texto.indexOf(procurado, from);
        if (at < 0) break;
        out += QStringView(texto).mid(from, at - from);
        out += novo;
        // Continues behind the match in the original text, so matches never overlap: replacing
        // "aa" by "b" in "aaa" gives "ba".
        from = at + procurado.size();
    }
    out += QStringView(texto).mid(from);
    return out;
}

} // namespace zepra
