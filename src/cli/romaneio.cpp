/*
 * Turns the romaneio and historico command lines into calls on the romaneios functions and writes
 * what they return to the terminal or a file. Each handler takes its options out of ctx.args,
 * rejects leftovers and contradictions, and then asks for the company and does the work. A failed
 * outcome goes through informa, which gives the exit code; a good one is printed as a table, CSV,
 * JSON or timeline. Capacity warnings go to stderr and leave the exit code alone. PrecisaDeDesenho
 * stands apart: it reads the raw argv, so that main can pick the kind of application before the
 * handlers run.
 */
#include "romaneio.h"

#include "localizar.h"

#include "common/db/dataset.h"
#include "common/grid/grid.h"
#include "romaneios/carga_romaneio.h"
#include "romaneios/folha_carga.h"
#include "romaneios/grade_carga.h"
#include "romaneios/historico_pedido.h"
#include "romaneios/mapa_romaneio.h"

#include <QGuiApplication>

#include <nlohmann/json.hpp>

#include <cstring>
#include <iostream>

namespace zepra::cli {
namespace {

using Json = nlohmann::ordered_json;

// The whole text must be a number that fits a long long: "12a", an empty text, "0" and "-3" all
// end in UsageError. As 0 never comes back, romaneio can use it for an option that was not given.
long long numeroPositivo(const QString& texto, const std::string& opcao) {
    bool ok = false;
    const long long n = texto.toLongLong(&ok);
    if (!ok || n <= 0) throw UsageError(opcao + " precisa de um número positivo: " + terminalText(texto));
    return n;
}

/// Tells the outcome of an entry that did not complete; its exit code.
int informa(const romaneios::Desfecho& d) {
    std::cerr << "Erro: " << terminalMessage(d.mensagem) << "\n";
    if (!d.detalhes.isEmpty()) std::cerr << "  " << terminalMessage(d.detalhes) << "\n";
    return kSaidaFalha;
}

// These words are the values of "nivel" in the JSON, so renaming one changes the output for
// whoever parses it. The switch has no default, which lets the compiler warn when the enum gains a
// level.
const char* nomeNivel(romaneios::NivelCapacidade n) {
    switch (n) {
    case romaneios::NivelCapacidade::SemCapacidade: return "sem_capacidade";
    case romaneios::NivelCapacidade::Normal: return "normal";
    case romaneios::NivelCapacidade::Alerta: return "alerta";
    case romaneios::NivelCapacidade::Excedida: return "acima_da_capacidade";
    }
    // Reached just for a value outside the listed levels.
    return "";
}

// A missing measure becomes null rather than 0, so a reader can tell "not known" from a real zero,
// and the key is present either way.
Json opcional(const std::optional<double>& v) { return v ? Json(*v) : Json(nullptr); }

// Builds one object per manifest and then the document around them. The ordered_json type keeps
// the keys in the order they are assigned, so moving a line here moves the key in the output.
void imprimeJson(const romaneios::ResultadoCarga& r, long long retorno) {
    Json lista = Json::array();
    for (const auto& c : r.romaneios) {
        Json j;
        j["romaneio"] = c.romaneio;
        j["placa"] = c.placa.toStdString();
        j["tipo_veiculo"] = c.tipoVeiculo.toStdString();
        j["pedidos"] = c.pedidos;
        j["entregas"] = c.entregas;
        j["peso_bruto_kg"] = c.pesoBruto;
        j["peso_liquido_kg"] = c.pesoLiquido;
        j["volumes"] = c.volumes;
        j["cubagem_m3"] = opcional(c.cubagem);
        j["itens_sem_cubagem"] = c.itensSemCubagem;
        j["valor"] = c.valor;
        j["km"] = opcional(c.km);
        j["pedagio"] = opcional(c.pedagio);
        j["capacidade_kg"] = opcional(c.capacidadeKg);
        j["capacidade_m3"] = opcional(c.capacidadeM3);
        j["uso_peso_pct"] = opcional(c.usoPeso());
        j["uso_cubagem_pct"] = opcional(c.usoCubagem());
        j["uso_pct"] = opcional(c.uso());
        // The level is worked out with the same threshold that the document reports as
        // limiar_alerta_pct, so a reader can check one against the other.
        j["nivel"] = nomeNivel(c.nivel(r.limiarAlerta));
        lista.push_back(std::move(j));
    }
    Json doc;
    // retorno is 0 when the listing was asked for by --romaneio, and the document then says null.
    doc["retorno"] = retorno > 0 ? Json(retorno) : Json(nullptr);
    doc["limiar_alerta_pct"] = r.limiarAlerta;
    doc["romaneios"] = std::move(lista);
    // With the replace handler, dump writes a replacement character where a text is not valid
    // UTF-8; the default handler would throw and lose the whole output.
    std::cout << doc.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
}

// Puts three identifying columns before the shared load columns, fills a dataset in memory and
// prints it through a grid, as a table or as CSV.
void imprimeTabela(const romaneios::ResultadoCarga& r, bool csv) {
    using db::ValueKind;
    std::vector<db::Column> colunas = {{"ROMANEIO", 0, ValueKind::Integer},
                                       {"PLACA", 0, ValueKind::Text},
                                       {"TIPO", 0, ValueKind::Text}};
    // ColunasCarga gives the columns and ValoresCarga, below, the cells of a row. They are joined
    // by position, so both must keep the same order and count, and the three leading cells must
    // match the three leading columns.
    const std::vector<db::Column> carga = romaneios::ColunasCarga();
    colunas.insert(colunas.end(), carga.begin(), carga.end());
    db::Dataset d;
    d.defineColumns(std::move(colunas));
    for (const auto& c : r.romaneios) {
        std::vector<QVariant> linha = {c.romaneio, c.placa, c.tipoVeiculo};
        const std::vector<QVariant> valores = romaneios::ValoresCarga(c, r.limiarAlerta);
        linha.insert(linha.end(), valores.begin(), valores.end());
        d.appendRow(std::move(linha));
    }
    grid::GridDefinition def;
    def.addColumn("ROMANEIO", QStringLiteral("Romaneio"));
    def.addColumn("PLACA", QStringLiteral("Placa"));
    def.addColumn("TIPO", QStringLiteral("Tipo"));
    romaneios::DefineColunasCarga(def);
    const grid::Grid g(d, def);
    imprimeGrid(g, std::cout, csv);
}

// Handles both uses of the command: with a file option it writes that file for one manifest,
// without one it lists the loads of a return or of a manifest. The checks on the arguments come
// first, so a wrong command line fails before the company is asked for and before a file is
// written.
int romaneio(Context& ctx) {
    const auto retornoTexto = takeOption(ctx.args, "retorno");
    const auto romaneioTexto = takeOption(ctx.args, "romaneio");
    const bool csv = takeFlag(ctx.args, "csv");
    const bool json = takeFlag(ctx.args, "json");
    // One file option: its name without the dashes, the map format to ask for, and whether it is
    // the load sheet instead of a map.
    struct Arquivo {
        const char* opcao;
        romaneios::FormatoMapa formato;
        bool folha;
    };
    // The format in the pdf row is a filler: folha is tested first and sends that row to
    // GravaFolhaCarga, which takes no format.
    const Arquivo tipos[] = {{"pdf", romaneios::FormatoMapa::Png, true},
                             {"png", romaneios::FormatoMapa::Png, false},
                             {"svg", romaneios::FormatoMapa::Svg, false},
                             {"geojson", romaneios::FormatoMapa::GeoJson, false},
                             {"kml", romaneios::FormatoMapa::Kml, false}};
    // Null means no file was asked for, and the load is listed on the terminal. Otherwise it
    // points into tipos.
    const Arquivo* saida = nullptr;
    QString caminho;
    // The loop goes on after a hit so that a second file option is caught. Conflicts are named in
    // table order: "--svg a --png b" is reported as --png and --svg.
    for (const Arquivo& a : tipos)
        if (auto f = takeOption(ctx.args, a.opcao)) {
            if (saida) throw UsageError(std::string("escolha uma saída só (--") + saida->opcao + " e --" + a.opcao + ")");
            saida = &a;
            caminho = *f;
        }
    requireNoMoreArgs(ctx, "romaneio");
    // The two are equal when both options are given or neither is, so this one test refuses both
    // cases.
    if (retornoTexto.has_value() == romaneioTexto.has_value())
        throw UsageError("romaneio precisa de --retorno N ou de --romaneio M (um dos dois)");
    if (csv && json) throw UsageError("escolha --csv ou --json");
    if (saida && (csv || json)) throw UsageError(std::string("--") + saida->opcao + " não se combina com --csv nem --json");
    // From here on a file output implies --romaneio, because the check above already ruled out
    // having neither option. The file branch can therefore rely on numero being greater than 0.
    if (saida && retornoTexto)
        throw UsageError(std::string("--") + saida->opcao + " é de um romaneio: use --romaneio M");
    if (ctx.de || ctx.ate) throw UsageError("romaneio não usa o período (--de/--ate)");
    // The option that was not given becomes 0, and CalculaCarga receives both numbers. For
    // "--retorno 12" they are 12 and 0.
    const long long retorno = retornoTexto ? numeroPositivo(*retornoTexto, "--retorno") : 0;
    const long long numero = romaneioTexto ? numeroPositivo(*romaneioTexto, "--romaneio") : 0;

    const int empresa = requireEmpresa(ctx);
    const romaneios::Contexto contexto{ctx.conn, empresa, &ctx.ui, nullptr};

    if (saida) {
        // The sheet, PNG and SVG are drawn and need a QGuiApplication; GeoJSON and KML do not. The
        // cast gives null under a plain QCoreApplication, and the refusal comes before the output
        // file is touched. The options tested here must agree with those in PrecisaDeDesenho.
        if ((saida->folha || saida->formato == romaneios::FormatoMapa::Png ||
             saida->formato == romaneios::FormatoMapa::Svg) &&
            !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            throw Refusal("o desenho precisa de uma aplicação gráfica (QGuiApplication)");
        if (saida->folha) {
            const auto r = romaneios::GravaFolhaCarga(contexto, numero, caminho);
            if (!r.desfecho.ok()) return informa(r.desfecho);
            std::cout << "Folha de carga do romaneio " << numero << ": " << terminalText(caminho) << " (" << r.paginas
                      << (r.paginas == 1 ? " página)" : " páginas)") << "\n";
        } else {
            const auto d = romaneios::GravaMapa(contexto, numero, saida->formato, caminho);
            if (!d.ok()) return informa(d);
            std::cout << "Romaneio " << numero << ": " << terminalText(caminho) << "\n";
        }
        // what is drawn also says when the load is above the capacity
        const auto carga = romaneios::CalculaCarga(contexto, {0, numero, std::nullopt});
        // The warnings follow the line that names the file, and the command still ends in success.
        for (const QString& a : romaneios::AvisosCapacidade(carga.romaneios, carga.limiarAlerta))
            std::cerr << "Aviso: " << terminalMessage(a) << "\n";
        return kSaidaSucesso;
    }

    const auto r = romaneios::CalculaCarga(contexto, {retorno, numero, std::nullopt});
    if (!r.desfecho.ok()) return informa(r.desfecho);
    if (json)
        imprimeJson(r, retorno);
    else
        imprimeTabela(r, csv);
    // Written to stderr after the data, so redirected CSV or JSON stays parseable even when a
    // manifest is over its capacity.
    for (const QString& a : romaneios::AvisosCapacidade(r.romaneios, r.limiarAlerta))
        std::cerr << "Aviso: " << terminalMessage(a) << "\n";
    return kSaidaSucesso;
}

// Reads the timeline of one order and prints it either as JSON, which returns early, or as aligned
// text with one line per event and its remark below.
int historico(Context& ctx) {
    const auto pedidoTexto = takeOption(ctx.args, "pedido");
    const bool json = takeFlag(ctx.args, "json");
    requireNoMoreArgs(ctx, "historico");
    if (!pedidoTexto) throw UsageError("historico precisa de --pedido N");
    if (ctx.de || ctx.ate) throw UsageError("historico não usa o período (--de/--ate)");
    const long long pedido = numeroPositivo(*pedidoTexto, "--pedido");
    const int empresa = requireEmpresa(ctx);
    const auto r = romaneios::LeHistoricoPedido({ctx.conn, empresa, &ctx.ui, nullptr}, pedido);
    if (!r.desfecho.ok()) return informa(r.desfecho);
    const romaneios::HistoricoPedido& h = r.historico;
    if (json) {
        std::cout << romaneios::HistoricoJson(h).toStdString();
        return kSaidaSucesso;
    }
    std::cout << "Pedido " << h.pedido << " - cliente " << h.cliente << " - " << terminalText(h.razaoSocial) << "\n";
    // The widest stage name sets the second column, so this pass must finish before the first
    // event is printed. It stays 0 for an order without events.
    qsizetype largura = 0;
    for (const auto& e : h.eventos) largura = std::max(largura, romaneios::NomeEtapa(e.etapa).size());
    // Indent of a remark, so that it starts under the description: the date column of 19, a gap of
    // 2, the stage column and another gap of 2. With a widest name of 8 that is 31 spaces. It must
    // change together with the justified widths below.
    const QString recuo(19 + 2 + largura + 2, u' ');
    for (const auto& e : h.eventos) {
        std::cout << romaneios::TextoData(e).leftJustified(19).toStdString() << "  "
                  << romaneios::NomeEtapa(e.etapa).leftJustified(largura).toStdString() << "  "
                  << terminalText(e.descricao) << "\n";
        if (!e.observacao.isEmpty()) std::cout << recuo.toStdString() << terminalText(e.observacao) << "\n";
    }
    return kSaidaSucesso;
}

} // namespace

// Scans the arguments at every position, since global options may come before the command name,
// and needs both the command and a drawing option. It takes "--png F" as well as "--png=F": after
// the prefix matches, the next character must be '='. "--pngx" does not count, nor do --geojson
// and --kml.
bool PrecisaDeDesenho(int argc, char** argv) {
    bool romaneio = false, desenho = false;
    for (int i = 1; i < argc; ++i) {
        romaneio = romaneio || std::strcmp(argv[i], "romaneio") == 0;
        for (const char* o : {"--pdf", "--png", "--svg"})
            desenho = desenho || std::strcmp(argv[i], o) == 0 ||
                      (std::strncmp(argv[i], o, std::strlen(o)) == 0 && argv[i][std::strlen(o)] == '=');
    }
    return romaneio && desenho;
}

// Ties the name, the help texts and the exit codes to the romaneio handler. The file options are
// written out here by hand, so a new row in the handler's tipos table also needs its line in the
// usage and in the option list.
Command comandoRomaneio() {
    return {"romaneio",
            "a carga dos romaneios contra a capacidade do veículo, a folha de carga (PDF), o desenho da "
            "rota (PNG, SVG) e o mapa (GeoJSON, KML)",
            "(--retorno N | --romaneio M) [--csv | --json | --pdf F | --png F | --svg F | --geojson F | --kml F]",
            {{"--retorno N", "todos os romaneios do retorno N da empresa"},
             {"--romaneio M", "o romaneio M da empresa"},
             {"--csv", "a tabela separada por ';'"},
             {"--json", "a carga em JSON, com os percentuais e o nível de cada romaneio"},
             {"--pdf F", "a folha de carga do romaneio em F (A4 retrato, paradas na ordem de entrega)"},
             {"--png F, --svg F", "o desenho da rota do romaneio em F"},
             {"--geojson F", "as paradas e a rota em GeoJSON (RFC 7946: WGS 84, longitude primeiro)"},
             {"--kml F", "as paradas e a rota em KML (Google Earth)"}},
            "Por romaneio: pedidos, entregas (locais de entrega distintos), peso bruto, volumes,\n"
            "cubagem (dos produtos que a informam), valor, km, pedágio e a capacidade do veículo\n"
            "(a do equipamento, senão a do tipo de frota) com o uso em %. Acima de 100 % o\n"
            "romaneio está acima da capacidade; acima do alerta da instalação ([Romaneios]\n"
            "alerta_capacidade do zepra.ini, padrão 95 %) está perto dela: cada um gera um aviso\n"
            "em stderr, nunca uma recusa. Um arquivo existente que não seja um arquivo comum não é\n"
            "substituído; o arquivo é gravado ao lado com outro nome e renomeado no fim.\n"
            "Não usa o período (--de/--ate).",
            exitCodes("listado ou gravado (avisos de capacidade não mudam o código)",
                      "retorno ou romaneio inexistente na empresa, configuração do alerta inválida, "
                      "arquivo que não pôde ser gravado, empresa sem permissão ou falha do banco"),
            romaneio};
}

// Ties the help of historico to its handler; --pedido is shown without brackets because the
// handler refuses to run without it.
Command comandoHistorico() {
    return {"historico",
            "a linha do tempo de um pedido: remessa, SEFAZ, retornos, desfeitos e monitoramento",
            "--pedido N [--json]",
            {{"--pedido N", "o pedido (SEQUENCIAL_PEDIDO) da empresa (obrigatório)"},
             {"--json", "a linha do tempo em JSON, com os campos de cada etapa"}},
            "Lê o que o módulo grava: a emissão, as consultas e bloqueios SEFAZ do cliente, a\n"
            "remessa (só a última: o registro não guarda data nem usuário; o dia vem do nome do\n"
            "arquivo quando ele o tem), cada retorno que o roteirizou (romaneio, ordem de\n"
            "carregamento, placa), as recusas das importações, os retornos desfeitos, as chamadas às\n"
            "plataformas de monitoramento sobre ele (do log de integração; os textos enviados e\n"
            "recebidos ficam no log-integracao --json, com senhas e tokens mascarados) e a situação\n"
            "da viagem do seu romaneio. Não usa o período (--de/--ate).",
            exitCodes("o histórico foi mostrado",
                      "pedido inexistente na empresa, empresa sem permissão ou falha do banco"),
            historico};
}

} // namespace zepra::cli
