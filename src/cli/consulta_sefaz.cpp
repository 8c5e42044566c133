#include "consulta_sefaz.h"

#include "registry/sefaz.h"

#include <iostream>
#include <utility>
#include <vector>

namespace zepra::cli {

int consultaSefaz(Context& ctx) {
    const auto cnpj = takeOption(ctx.args, "cnpj");
    const auto uf = takeOption(ctx.args, "uf");
    const bool xml = takeFlag(ctx.args, "xml");
    if (!cnpj || cnpj->trimmed().isEmpty()) throw UsageError("consulta-sefaz precisa de --cnpj");
    if (!uf || uf->trimmed().isEmpty()) throw UsageError("consulta-sefaz precisa de --uf");
    if (!ctx.args.isEmpty())
        throw UsageError(("opção desconhecida em consulta-sefaz: " + ctx.args.front()).toStdString());

    registry::TF_SEFAZ sefaz(ctx.conn);
    const int resultado = sefaz.ConsultaCNPJ(*cnpj, *uf, requireEmpresa(ctx));
    const char* sentido = resultado == 0   ? "habilitado"
                          : resultado == 1 ? "não habilitado"
                                           : "sem resposta de cadastro";
    const auto& c = sefaz.XMLCadastro;
    const std::vector<std::pair<const char*, const QString*>> campos = {
        {"cStat", &c.SituacaoRetorno}, {"motivo", &c.MotivoRetorno}, {"cSit", &c.SituacaoCadastro},
        {"nome", &c.Nome},             {"fantasia", &c.Fantasia},    {"cnpj", &c.CNPJ},
        {"ie", &c.IE},                 {"endereco", &c.Endereco},    {"numero", &c.Numero},
        {"bairro", &c.Bairro},         {"cidade", &c.Cidade},        {"cep", &c.CEP},
        {"uf", &c.UF},                 {"regime", &c.RegimeApuracao}, {"cnae", &c.CNAE},
    };
    std::cout << "resultado: " << resultado << " (" << sentido << ")\n";
    for (const auto& [nome, valor] : campos) std::cout << nome << ": " << valor->toStdString() << "\n";
    if (xml) std::cout << "xml:\n" << c.XML.toStdString() << "\n";
    return 0;
}

} // namespace zepra::cli
