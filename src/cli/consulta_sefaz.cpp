/*
 * Runs one taxpayer registry query and prints its result, the fields read and, on request, the raw
 * answer. The options are checked first, then the company, and only then is the query made, so
 * wrong usage or a refused company never reaches the service. The outcome is printed on stdout
 * whether or not the query succeeded; a failure adds a line on stderr and changes the exit code.
 */
#include "consulta_sefaz.h"

#include "common/texto_terminal.h"
#include "registry/sefaz.h"

#include <iostream>
#include <utility>
#include <vector>

namespace zepra::cli {

// An option that is present but blank, such as "--cnpj=", counts as missing. The trim serves only
// this test: the query receives the text as typed.
int consultaSefaz(Context& ctx) {
    const auto cnpj = takeOption(ctx.args, "cnpj");
    const auto uf = takeOption(ctx.args, "uf");
    const bool xml = takeFlag(ctx.args, "xml");
    if (!cnpj || cnpj->trimmed().isEmpty()) throw UsageError("consulta-sefaz precisa de --cnpj");
    if (!uf || uf->trimmed().isEmpty()) throw UsageError("consulta-sefaz precisa de --uf");
    requireNoMoreArgs(ctx, "consulta-sefaz");

    // requireEmpresa throws Refusal from inside this initializer, which ends the operation before
    // the query.
    const operacao::Contexto contexto{ctx.conn, requireEmpresa(ctx), &ctx.ui, nullptr};
    const registry::ConsultaCadastro consulta = registry::ConsultaCadastroSefaz(contexto, *cnpj, *uf);
    const int resultado = consulta.resultado;
    // Any value other than 0 and 1, not just -1, reads as no registration answer.
    const char* sentido = resultado == 0   ? "habilitado"
                          : resultado == 1 ? "não habilitado"
                                           : "sem resposta de cadastro";
    const auto& c = consulta.cadastro;
    // The table holds pointers into consulta, which must stay alive and unmoved until the loop
    // below has printed them. Its order is the order of the output.
    const std::vector<std::pair<const char*, const QString*>> campos = {
        {"cStat", &c.SituacaoRetorno}, {"motivo", &c.MotivoRetorno}, {"cSit", &c.SituacaoCadastro},
        {"nome", &c.Nome},             {"fantasia", &c.Fantasia},    {"cnpj", &c.CNPJ},
        {"ie", &c.IE},                 {"endereco", &c.Endereco},    {"numero", &c.Numero},
        {"bairro", &c.Bairro},         {"cidade", &c.Cidade},        {"cep", &c.CEP},
        {"uf", &c.UF},                 {"regime", &c.RegimeApuracao}, {"cnae", &c.CNAE},
    };
    std::cout << "resultado: " << resultado << " (" << sentido << ")\n";
    // every field is the peer's text: one line each, whatever it holds
    for (const auto& [nome, valor] : campos) std::cout << nome << ": " << terminalText(*valor) << "\n";
    // the answer keeps its lines, each indented so that none passes for a field of ours
    if (xml)
        std::cout << "xml:\n  "
                  << EscapaTextoTerminal(c.XML, QuebrasDeLinha::Mantem, QStringLiteral("  ")).toStdString()
                  << "\n";
    // Sends the result out before the error line, so the two keep their order when stdout and
    // stderr share a terminal.
    std::cout.flush();
    // The exit code follows desfecho, not resultado, so a taxpayer that is not enabled (1) still
    // ends in success when desfecho is ok.
    if (!consulta.desfecho.ok()) {
        std::cerr << "Erro: a consulta não obteve resposta de cadastro (resultado " << resultado
                  << "): " << terminalText(c.MotivoRetorno) << "\n";
        return kSaidaFalha;
    }
    return kSaidaSucesso;
}

// The exit codes are written out instead of using exitCodes(), because here success also covers a
// negative answer and the failure text names the -1 result.
Command comandoConsultaSefaz() {
    return {"consulta-sefaz",
            "consulta o cadastro de um contribuinte na SEFAZ pelo serviço NF-e da empresa",
            "--cnpj CNPJ --uf UF [--xml]",
            {{"--cnpj CNPJ", "o CNPJ consultado (obrigatório)"},
             {"--uf UF", "o estado em que o cadastro é consultado (obrigatório)"},
             {"--xml", "mostra também a resposta do serviço"}},
            "Usa os parâmetros NF-e da empresa (--empresa, ou a da sessão). Mostra o resultado\n"
            "(0 habilitado, 1 não habilitado, -1 sem resposta de cadastro), cStat, o motivo e os\n"
            "campos lidos; caracteres de controle da resposta aparecem escapados (\\e, \\n, \\xHH).",
            {{kSaidaSucesso, "o serviço respondeu (resultado 0 ou 1)"},
             {kSaidaFalha, "a consulta falhou (resultado -1: sem resposta de cadastro, serviço "
                           "inacessível ou não configurado), empresa recusada ou falha do banco"},
             {kSaidaUso, "uso incorreto"}},
            consultaSefaz};
}

} // namespace zepra::cli
