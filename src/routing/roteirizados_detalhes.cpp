#include "roteirizados_detalhes.h"

#include "consultas_integracao.h"

#include <map>

namespace zepra::routing {
namespace {

constexpr int kLayoutRavex = 4;

grid::GridDefinition definicaoRomaneios() {
    grid::GridDefinition d;
    d.addColumn("SEQUENCIAL_ROMANEIO", QStringLiteral("Romaneio"));
    d.addColumn("ID_INTEGRACAO_RAVEX", QStringLiteral("ID Ravex")).visible = false;
    d.addColumn("DATA_SAIDA", QStringLiteral("Data Saída"));
    d.addColumn("HORA_SAIDA", QStringLiteral("Hora Saída"));
    d.addColumn("NUMERO_PLACA", QStringLiteral("Placa"));
    d.addColumn("MODELO", QStringLiteral("Modelo"));
    d.addColumn("PROPRIETARIO", QStringLiteral("Proprietário"));
    // the load against the vehicle's capacity
    d.addColumn("PEDIDOS", QStringLiteral("Pedidos"));
    d.addColumn("ENTREGAS", QStringLiteral("Entregas"));
    d.addColumn("PESO_BRUTO", QStringLiteral("Peso Bruto (kg)"), 0, QStringLiteral("##,##0.00"));
    d.addColumn("VOLUMES", QStringLiteral("Volumes"), 0, QStringLiteral("##,##0"));
    d.addColumn("CUBAGEM", QStringLiteral("Cubagem (m³)"), 0, QStringLiteral("##,##0.000"));
    d.addColumn("VALOR_CARGA", QStringLiteral("Valor"), 0, QStringLiteral("##,##0.00"));
    d.addColumn("KM", QStringLiteral("Km"), 0, QStringLiteral("##,##0.0"));
    d.addColumn("PEDAGIO", QStringLiteral("Pedágio"), 0, QStringLiteral("##,##0.00"));
    d.addColumn("CAPACIDADE_KG", QStringLiteral("Capacidade (kg)"), 0, QStringLiteral("##,##0.00"));
    d.addColumn("CAPACIDADE_M3", QStringLiteral("Capacidade (m³)"), 0, QStringLiteral("##,##0.000"));
    d.addColumn("USO", QStringLiteral("Uso (%)"), 0, QStringLiteral("##,##0.0"));
    d.addColumn("SITUACAO_CARGA", QStringLiteral("Carga"));
    d.addHiddenColumn("NIVEL_CARGA");
    d.addRowColorWhen("NIVEL_CARGA", {QStringLiteral("E")}, grid::Color{200, 0, 0});
    d.addRowColorWhen("NIVEL_CARGA", {QStringLiteral("A")}, grid::Color{190, 110, 0});
    return d;
}

grid::GridDefinition definicaoPedidos() {
    grid::GridDefinition d;
    d.addColumn("SEQUENCIAL_PEDIDO", QStringLiteral("Pedido"));
    d.addColumn("ID_INTEGRACAO_RAVEX", QStringLiteral("ID Ravex")).visible = false;
    d.addColumn("DATA_EMISSAO", QStringLiteral("Emissão"));
    d.addColumn("RAZAO_SOCIAL", QStringLiteral("Cliente"));
    d.addColumn("VALOR", QStringLiteral("Valor"));
    d.addColumn("ORDEM_CARREGAMENTO", QStringLiteral("Ordem"));
    d.addHiddenColumn("SEQUENCIAL_ROMANEIO");
    return d;
}

bool mesmoValor(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull()) return false;
    return db::DatasetView::compare(a, b) == 0;
}

} // namespace

TF_RoteirizadosDetalhes::TF_RoteirizadosDetalhes(const db::Connection& conn,
                                                 std::function<int()> layout)
    : qryRomaneios(sql::qryRomaneios),
      qryPedidos(sql::qryPedidosDetalhes),
      cxGridRomaneiosDBTV(qryRomaneios, definicaoRomaneios()),
      cxGridPedidosDBTV(qryPedidos, definicaoPedidos()),
      conn_(conn),
      layout_(std::move(layout)) {}

QVariant TF_RoteirizadosDetalhes::RetornoAtual() const {
    if (!dsrRetorno || dsrRetorno->currentRow() < 0) return {};
    return dsrRetorno->value(static_cast<size_t>(dsrRetorno->currentRow()),
                             QStringLiteral("ID_RETORNO_ROTEIRIZADOR"));
}

void TF_RoteirizadosDetalhes::FormShow() {
    const QVariant id = RetornoAtual();
    qryPedidos.close();
    qryPedidos.params().set("ID_RETORNO_ROTEIRIZADOR", id);
    qryPedidos.open(conn_);
    qryRomaneios.close();
    qryRomaneios.params().set("ID_RETORNO_ROTEIRIZADOR", id);
    qryRomaneios.open(conn_);
    AcrescentaCarga();

    const bool ravex = layout_ && layout_() == kLayoutRavex;
    cxGridRomaneiosDBTV.definition().setVisible("ID_INTEGRACAO_RAVEX", ravex);
    cxGridPedidosDBTV.definition().setVisible("ID_INTEGRACAO_RAVEX", ravex);
    SelecionaRomaneio(qryRomaneios.currentRow());
}

int TF_RoteirizadosDetalhes::EmpresaRetorno() const {
    if (!dsrRetorno || dsrRetorno->currentRow() < 0) return 0;
    return dsrRetorno->value(static_cast<size_t>(dsrRetorno->currentRow()), QStringLiteral("CODIGO_EMPRESA")).toInt();
}

long long TF_RoteirizadosDetalhes::RomaneioFocado() const {
    const long linha = qryRomaneios.currentRow();
    if (linha < 0) return 0;
    return qryRomaneios.value(static_cast<size_t>(linha), QStringLiteral("SEQUENCIAL_ROMANEIO")).toLongLong();
}

void TF_RoteirizadosDetalhes::AcrescentaCarga() {
    cargas.clear();
    avisoCarga.clear();
    const QVariant id = RetornoAtual();
    if (!id.isNull()) {
        const romaneios::ResultadoCarga r =
            romaneios::CalculaCarga({conn_, EmpresaRetorno(), nullptr, nullptr}, {id.toLongLong(), 0, std::nullopt});
        limiarAlerta = r.limiarAlerta;
        if (r.desfecho.ok())
            cargas = r.romaneios;
        else
            avisoCarga = r.desfecho.mensagem;
    }
    std::map<long long, const romaneios::CargaRomaneio*> porRomaneio;
    for (const auto& c : cargas) porRomaneio[c.romaneio] = &c;

    // the Part's columns as they came, then the load's
    db::QueryResult linhas;
    linhas.columns = qryRomaneios.columns();
    const auto coluna = [&](const char* nome, db::ValueKind tipo) {
        linhas.columns.push_back({QString::fromLatin1(nome), 0, tipo});
    };
    for (const char* n : {"PEDIDOS", "ENTREGAS"}) coluna(n, db::ValueKind::Integer);
    for (const char* n : {"PESO_BRUTO", "VOLUMES", "CUBAGEM", "VALOR_CARGA", "KM", "PEDAGIO", "CAPACIDADE_KG",
                          "CAPACIDADE_M3", "USO"})
        coluna(n, db::ValueKind::Number);
    for (const char* n : {"SITUACAO_CARGA", "NIVEL_CARGA"}) coluna(n, db::ValueKind::Text);
    const size_t originais = qryRomaneios.columns().size();
    const auto numero = [](const std::optional<double>& v) { return v ? QVariant(*v) : QVariant(); };
    for (size_t r = 0; r < qryRomaneios.rowCount(); ++r) {
        std::vector<QVariant> l;
        l.reserve(linhas.columns.size());
        for (size_t c = 0; c < originais; ++c) l.push_back(qryRomaneios.value(r, static_cast<int>(c)));
        const auto it = porRomaneio.find(qryRomaneios.value(r, QStringLiteral("SEQUENCIAL_ROMANEIO")).toLongLong());
        if (it == porRomaneio.end()) {
            l.resize(linhas.columns.size());
        } else {
            const romaneios::CargaRomaneio& c = *it->second;
            const romaneios::NivelCapacidade nivel = c.nivel(limiarAlerta);
            static const char* const niveis[] = {"S", "N", "A", "E"};
            l.insert(l.end(), {c.pedidos, c.entregas, c.pesoBruto, c.volumes, numero(c.cubagem), c.valor,
                               numero(c.km), numero(c.pedagio), numero(c.capacidadeKg), numero(c.capacidadeM3),
                               numero(c.uso()), romaneios::TextoNivel(nivel),
                               QString::fromLatin1(niveis[static_cast<int>(nivel)])});
        }
        linhas.rows.push_back(std::move(l));
    }
    const long atual = qryRomaneios.currentRow();
    qryRomaneios.assign(std::move(linhas));
    if (atual >= 0 && static_cast<size_t>(atual) < qryRomaneios.rowCount()) qryRomaneios.setCurrentRow(atual);
}

std::vector<size_t> TF_RoteirizadosDetalhes::PedidosDoRomaneio(size_t linhaRomaneio) const {
    std::vector<size_t> out;
    const QVariant chave = qryRomaneios.value(linhaRomaneio, QStringLiteral("SEQUENCIAL_ROMANEIO"));
    const int coluna = qryPedidos.requireColumn(QStringLiteral("SEQUENCIAL_ROMANEIO"));
    for (size_t r = 0; r < qryPedidos.rowCount(); ++r)
        if (mesmoValor(qryPedidos.value(r, coluna), chave)) out.push_back(r);
    return out;
}

void TF_RoteirizadosDetalhes::SelecionaRomaneio(long linhaRomaneio) {
    QVariant chave;
    if (linhaRomaneio >= 0 && static_cast<size_t>(linhaRomaneio) < qryRomaneios.rowCount()) {
        qryRomaneios.setCurrentRow(linhaRomaneio);
        chave = qryRomaneios.value(static_cast<size_t>(linhaRomaneio),
                                   QStringLiteral("SEQUENCIAL_ROMANEIO"));
    }
    cxGridPedidosDBTV.setBaseFilter([chave](const db::Dataset& d, size_t row) {
        return mesmoValor(d.value(row, QStringLiteral("SEQUENCIAL_ROMANEIO")), chave);
    });
}

} // namespace zepra::routing
