/*
 * Turns query rows into fixed-width text files, reports progress and converts a std::exception
 * into one message for the user. EscreveArquivoDeLinhas drives the sequence and takes from its
 * ArquivoDeLinhas what differs between files: base name, company, record layout and closing step.
 * ItensPorPedido serves a writer that nests item rows inside order rows, hiding whether the items
 * come from one query or one run per order. AntecipaGeracao queues queries ahead of time, so the
 * company it binds has to match the one AbreConsulta binds later.
 */
#include "escrita_comum.h"

#include "consultas_remessa.h"

#include "common/db/named_params.h"
#include "common/u_zepra.h"

#include <algorithm>

namespace zepra::remessa::detalhe {

QString MensagemFalha(const QString& objeto, const std::exception& erro,
                      const QStringList& parciais) {
    QString m = QStringLiteral("Não foi possível gerar o arquivo de remessa para ") + objeto +
                QStringLiteral("! \rOcorreu o seguinte erro: ") + QString::fromUtf8(erro.what());
    // Callers pass their partial path without testing it; an empty one adds no sentence.
    for (const QString& p : parciais)
        if (!p.isEmpty())
            m += QStringLiteral("\rAs linhas já gravadas ficaram em \"%1\".").arg(p);
    return m;
}

void IniciaProgresso(UserInteraction& ui, long long maximo, const QString& caminho) {
    ui.setProgressLabel(QStringLiteral("..."));
    // With maximo 0, as for an empty query, this is the same call OcultaProgresso makes.
    ui.setProgress(0, maximo);
    ui.processEvents();
    ui.setProgressLabel(QStringLiteral("Gerando arquivo ") + caminho + QStringLiteral("..."));
}

void OcultaProgresso(UserInteraction& ui) { ui.setProgress(0, 0); }

QDate DataDosArquivos(const db::Connection& conn, const ConjuntoArquivos* conjunto) {
    if (conjunto && conjunto->data()) return *conjunto->data();
    return DataHoraServidor(conn).date();
}

void AbreConsulta(const db::Connection& conn, db::Dataset& consulta, std::optional<int> empresa) {
    consulta.close();
    // Without a company CODIGO_EMPRESA is left untouched, which is how queries lacking that
    // parameter go through here.
    if (empresa) consulta.params().set("CODIGO_EMPRESA", *empresa);
    consulta.open(conn);
}

namespace {

// The per-order item query binds the order; the one for every listed order does not.
bool PorPedido(const db::Dataset& consulta) {
    // Decides from the parameters found in the SQL itself, so no separate flag has to be kept in
    // step with the query text.
    const auto nomes = db::translateNamedParams(consulta.sql()).names;
    return std::find(nomes.begin(), nomes.end(), "SEQUENCIAL_PEDIDO") != nomes.end();
}

} // namespace

void AntecipaConsulta(const db::Connection& conn, db::Dataset& consulta, std::optional<int> empresa) {
    if (PorPedido(consulta)) return;
    if (empresa) consulta.params().set("CODIGO_EMPRESA", *empresa);
    consulta.readAhead(conn);
}

QString Campo(const db::Dataset& consulta, size_t linha, const QString& campo,
              const grid::FormatSettings& formato) {
    return TextoDoCampo(consulta.value(linha, campo), formato);
}

ItensPorPedido::ItensPorPedido(const db::Connection& conn, db::Dataset& itens, int empresa)
    : conn_(conn), itens_(itens), empresa_(empresa), porPedido_(PorPedido(itens)) {}

std::pair<size_t, size_t> ItensPorPedido::itensDe(qlonglong pedido) {
    if (porPedido_) {
        // Each call replaces the previous order's rows, so a returned range must be used before
        // the next call.
        itens_.close();
        itens_.params().set("CODIGO_EMPRESA", empresa_);
        itens_.params().set("SEQUENCIAL_PEDIDO", pedido);
        itens_.open(conn_);
        return {0, itens_.rowCount()};
    }
    if (!lido_) {
        AbreConsulta(conn_, itens_, empresa_);
        // Set only after the open, so an open that throws is tried again on the next call.
        lido_ = true;
        // the rows come grouped by order
        const int coluna = itens_.requireColumn(QStringLiteral("SEQUENCIAL_PEDIDO"));
        const size_t n = itens_.rowCount();
        size_t inicio = 0;
        // Runs one step past the last row to close the final range; i == n is tested first so that
        // row n is not read. Orders 7, 7, 9 give 7 -> [0, 2) and 9 -> [2, 3). If an order's rows
        // were not adjacent, its later range would replace the earlier one.
        for (size_t i = 1; i <= n; ++i) {
            if (i == n || itens_.value(i, coluna) != itens_.value(inicio, coluna)) {
                faixas_.insert(itens_.value(inicio, coluna).toLongLong(), {inicio, i});
                inicio = i;
            }
        }
    }
    // An order with no item rows gets an empty range, so the caller's loop writes nothing for it.
    return faixas_.value(pedido, {0, 0});
}

ResultadoArquivo EscreveArquivoDeLinhas(const db::Connection& conn, UserInteraction& ui,
                                        const QString& pasta, db::Dataset& consulta,
                                        const grid::FormatSettings& formato,
                                        const ArquivoDeLinhas& descricao,
                                        ConjuntoArquivos* conjunto) {
    ResultadoArquivo resultado;
    ArquivoTextoRemessa arquivo;
    try {
        // Opened before the folder and file are created, so a query that fails leaves neither
        // behind.
        AbreConsulta(conn, consulta, descricao.empresa);
        CriaPasta(pasta);
        arquivo.criaDatado(pasta, descricao.base, DataDosArquivos(conn, conjunto), formato);
        resultado.caminho = arquivo.caminho();
        const auto total = static_cast<long long>(consulta.rowCount());
        IniciaProgresso(ui, total, resultado.caminho);
        for (long long i = 0; i < total; ++i) {
            ui.setProgress(i, total);
            descricao.registro(arquivo, consulta, static_cast<size_t>(i));
            arquivo.terminaLinha();
            ui.processEvents();
        }
        arquivo.conclui(conjunto);
        if (descricao.aoConcluir) descricao.aoConcluir(ui);
        // Set last: an exception in any earlier step, aoConcluir included, leaves it false.
        resultado.completo = true;
    } catch (const std::exception& erro) {
        resultado.parcial = arquivo.abandona();
        ui.message(MessageKind::Error, MensagemFalha(descricao.objeto, erro, {resultado.parcial}));
    }
    // Runs on both paths, so abandona() has to accept being called after conclui() and a second
    // time after the catch.
    arquivo.abandona();
    consulta.close();
    return resultado;
}

void EscreveRegistroCliente(ArquivoTextoRemessa& arquivo, const db::Dataset& consulta,
                            size_t linha, const grid::FormatSettings& formato,
                            bool coordenadasComVirgula) {
    auto campo = [&](const char* nome) {
        return Campo(consulta, linha, QString::fromLatin1(nome), formato);
    };
    auto normalizado = [&](const char* nome, int largura) {
        arquivo.escreve(FormataCampo(RemoveAcentos(campo(nome), true), TipoCampo::A, largura));
    };
    auto alfa = [&](const QString& texto, int largura) {
        arquivo.escreve(FormataCampo(texto, TipoCampo::A, largura));
    };
    auto coordenada = [&](const char* nome) {
        QString s = campo(nome);
        // Swapped one for one before the width is applied: "-23.55" becomes "-23,55", the same
        // length.
        return coordenadasComVirgula ? TrocaCaractere(s, u'.', u',') : s;
    };

    // These two characters count towards the record: the fields through ESTADO end at column 177,
    // SITUACAO at 193, and the single blanks after the coordinates fall in columns 204 and 215.
    arquivo.escreve(QStringLiteral("10"));
    normalizado("CODIGO_CLIENTE", 15);
    normalizado("RAZAO_SOCIAL", 30);
    normalizado("ENDERECO", 50);
    normalizado("MUNICIPIO", 30);
    normalizado("BAIRRO", 30);
    normalizado("ESTADO", 20);
    alfa(campo("CEP"), 10);
    alfa(campo("CANAL"), 5);
    alfa(campo("SITUACAO"), 1);
    alfa(coordenada("LATITUDE"), 10);
    arquivo.escreve(QStringLiteral(" "));
    alfa(coordenada("LONGITUDE"), 10);
    arquivo.escreve(QStringLiteral(" "));
    alfa(campo("HORA_INICIAL"), 4);
    alfa(campo("HORA_FINAL"), 4);
    alfa(campo("CNPJ"), 14);
}

} // namespace zepra::remessa::detalhe

namespace zepra::remessa {

void ConsultasRemessa::AntecipaGeracao(const db::Connection& conn, int empresa, bool produtos) {
    detalhe::AntecipaConsulta(conn, qryRemessaCliente, empresa);
    // Without products their query is not queued, so no read is started for a file that will not
    // be written.
    if (produtos) detalhe::AntecipaConsulta(conn, qryRemessaProduto, empresa);
    detalhe::AntecipaConsulta(conn, qryRemessaPedido, empresa);
    detalhe::AntecipaConsulta(conn, qryRemessaItensPedidos, empresa);
}

} // namespace zepra::remessa
