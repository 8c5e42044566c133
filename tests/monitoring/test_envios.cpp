// The platform writes that have no lookup (a Ravex order, order item, invoice and invoice
// item, a Trafegus trip, a Pathfind loading confirmation) against the fakes, when their
// answer is lost (the fake does the work and drops the connection): the call stays in flight,
// the next run stops on it without sending anything, and the user either records what the
// platform holds or sends it again. Also: a request that needs a record's id never goes out
// with an empty or zero id, and a manifest that disappears in the middle of Envia gets
// nothing more.
#include "fixture_monitoramento.h"

#include "fakes/servidor_gravador.h"
#include "monitoring/clientes_plataformas.h"
#include "monitoring/envios_monitoramento.h"

#include <functional>
#include <set>

namespace zepra::test {
namespace {

using fakes::FakePathfind;
using fakes::FakeTrafegus;
using monitoring::RegistroEnvio;
using monitoring::TF_IntegracaoMonitoramentoViagens;

class Envios : public TresPlataformasTest {
protected:
    std::unique_ptr<TF_IntegracaoMonitoramentoViagens> Nova(int empresa, double romaneio, double pedido) {
        auto j = std::make_unique<TF_IntegracaoMonitoramentoViagens>(conn, ui);
        j->vCodigoEmpresa = empresa;
        j->vSequencialRomaneio = romaneio;
        j->vSequencialPedido = pedido;
        j->TempoLimiteMs = 3000;
        j->CodigoAplicacaoTrafegus = QStringLiteral("001");
        j->FormShow();
        return j;
    }

    /// The calls of the module's record for a record, oldest first, as "situacao".
    std::string Situacoes(RegistroEnvio registro, long long chave) {
        return Valor("SELECT COALESCE(string_agg(situacao, '' ORDER BY id_integracao_envio), '')"
                     " FROM zepra_mat.integracao_envio WHERE registro = :r AND chave = :c",
                     {{"r", monitoring::CodigoRegistro(registro)}, {"c", chave}})
            .toString()
            .toStdString();
    }

    /// How many calls of that kind of record the module recorded.
    size_t Registradas(RegistroEnvio registro) {
        return static_cast<size_t>(Valor("SELECT COUNT(*) FROM zepra_mat.integracao_envio WHERE registro = :r",
                                         {{"r", monitoring::CodigoRegistro(registro)}})
                                       .toLongLong());
    }

    static bool Tem(const TF_IntegracaoMonitoramentoViagens& j, LogColor cor, const QString& texto) {
        for (const auto& l : j.memoRetorno())
            if (l.cor == cor && l.texto.contains(texto)) return true;
        return false;
    }
};

// ---- an answer lost -------------------------------------------------------------------------------

struct CasoPerdida {
    const char* nome;
    char layout;
    const char* recurso;  ///< the write whose answer is lost
    RegistroEnvio registro;
    int empresa;
    double romaneio, pedido;
    const char* operacao;  ///< "Envia" (manifest) or "Pedido" (order hand-off)
    const char* chaves;    ///< SQL: the keys the lost call may carry
    const char* gravado;   ///< SQL (:k the key): where the recorded id lands, as text
    const char* fim;       ///< the operation's last line once the record is known
};


void PrintTo(const CasoPerdida& c, std::ostream* os) { *os << c.nome; }

class RespostaPerdida : public Envios, public ::testing::WithParamInterface<CasoPerdida> {
protected:
    /// What the user reads on the platform for the record whose answer was lost ("" for the
    /// Pathfind loading, which has no id).
    static std::string IdNaPlataforma(char layout) {
        if (layout == 'X') return std::to_string(ravex->ultimoId());
        if (layout == 'T' && !trafegus->viagens().empty()) return std::to_string(trafegus->viagens().rbegin()->first);
        return {};
    }

    size_t Escritas() const {
        const CasoPerdida& c = GetParam();
        if (c.layout == 'X') return ravex->requisicoes(c.recurso).size();
        size_t n = 0;
        if (c.layout == 'T')
            for (const auto& r : trafegus->recursos()) n += r == c.recurso ? 1 : 0;
        else
            for (const auto& r : pathfind->recursos()) n += r == c.recurso ? 1 : 0;
        return n;
    }
    void Derruba() {
        const CasoPerdida& c = GetParam();
        if (c.layout == 'X') ravex->derrubaResposta(c.recurso);
        else if (c.layout == 'T') trafegus->derrubaResposta(c.recurso);
        else pathfind->derrubaResposta(c.recurso);
    }
    void Executa(TF_IntegracaoMonitoramentoViagens& j) {
        if (std::string(GetParam().operacao) == "Pedido") j.btnEnviaPedidosClick();
        else j.btn_EnviaClick();
    }
    /// Lost once, then stopped on: what both resolutions start from.
    std::unique_ptr<TF_IntegracaoMonitoramentoViagens> ParadoNaChamadaPerdida(long long& chamada) {
        const CasoPerdida& c = GetParam();
        Layout(c.layout);
        Derruba();
        auto primeira = Nova(c.empresa, c.romaneio, c.pedido);
        Executa(*primeira);
        EXPECT_TRUE(primeira->HouveErro()) << Painel(*primeira);
        EXPECT_EQ(Escritas(), 1u) << "the platform did the write";
        const auto perdida = primeira->ChamadaParada();
        EXPECT_TRUE(perdida.has_value()) << Painel(*primeira);
        if (!perdida) return nullptr;
        EXPECT_EQ(perdida->registro, c.registro);
        std::set<long long> chaves;
        for (const auto& l : conn.query(c.chaves).rows) chaves.insert(l[0].toLongLong());
        EXPECT_TRUE(chaves.count(perdida->chave)) << perdida->chave;
        EXPECT_TRUE(Tem(*primeira, LogColor::Highlight, QStringLiteral("A chamada %1 (").arg(perdida->id)))
            << Painel(*primeira);
        EXPECT_EQ(Situacoes(c.registro, perdida->chave), "A");
        chamada = perdida->id;

        // the next run sends nothing for that record: it stops and says why
        auto segunda = Nova(c.empresa, c.romaneio, c.pedido);
        Executa(*segunda);
        EXPECT_EQ(Escritas(), 1u) << "nothing sent again blindly\n" << Painel(*segunda);
        EXPECT_TRUE(Tem(*segunda, LogColor::Red, QStringLiteral("está parado: a chamada %1 (").arg(chamada)))
            << Painel(*segunda);
        EXPECT_TRUE(segunda->ChamadaParada() && segunda->ChamadaParada()->id == chamada);
        return segunda;
    }
};

TEST_P(RespostaPerdida, ParaNaChamadaERegistraOIdDaPlataforma) {
    const CasoPerdida& c = GetParam();
    long long chamada = 0;
    auto j = ParadoNaChamadaPerdida(chamada);
    ASSERT_TRUE(j);
    const long long chave = j->ChamadaParada()->chave;
    const std::string id = IdNaPlataforma(c.layout);
    j->RegistraIdChamadaParada(QString::fromStdString(id));
    EXPECT_EQ(Situacoes(c.registro, chave), "M") << "recorded, never sent again\n" << Painel(*j);
    EXPECT_EQ(Escritas(), Registradas(c.registro)) << "every write of the rest recorded once\n" << Painel(*j);
    // the id where the answer would have put it (the Pathfind loading: its status, then the release)
    EXPECT_EQ(Valor(c.gravado, {{"k", chave}}).toString().toStdString(), id.empty() ? "2" : id) << Painel(*j);
    ASSERT_FALSE(j->memoRetorno().empty());
    EXPECT_TRUE(j->memoRetorno().back().texto.contains(QString::fromUtf8(c.fim))) << Painel(*j);
}

TEST_P(RespostaPerdida, ReenviaQuandoOUsuarioPede) {
    const CasoPerdida& c = GetParam();
    long long chamada = 0;
    auto j = ParadoNaChamadaPerdida(chamada);
    ASSERT_TRUE(j);
    const long long chave = j->ChamadaParada()->chave;
    // the user checked: the platform does not have it (the fake forgets the trip it made)
    if (c.layout == 'T') trafegus->reinicia();
    const size_t antes = Escritas();
    const size_t registradasAntes = Registradas(c.registro);
    j->ReenviaChamadaParada();
    EXPECT_GE(Escritas(), antes + 1) << Painel(*j);
    EXPECT_EQ(Escritas() - antes, Registradas(c.registro) - registradasAntes) << "every write recorded once";
    EXPECT_TRUE(Tem(*j, LogColor::Highlight, QStringLiteral("a chamada %1 ficou sem resposta; reenvio").arg(chamada)))
        << Painel(*j);
    EXPECT_EQ(Situacoes(c.registro, chave), "SC") << "the lost call closed as sent again, the new one done";
    EXPECT_TRUE(j->vReenviarChamadas.empty());
}

const CasoPerdida kPerdidas[] = {
    CasoPerdida{"PedidoRavex", 'X', "enviarPedido", RegistroEnvio::Pedido, 4, 0, 40007, "Pedido",
                "SELECT 40007",
                "SELECT id_integracao_ravex::text FROM zepra_ven.pedido WHERE sequencial_pedido = :k",
                "Pedido integrado com sucesso..."},
    CasoPerdida{"ItemPedidoRavex", 'X', "enviarItensPedido", RegistroEnvio::ItemPedido, 4, 0, 40007, "Pedido",
                "SELECT sequencial_item_pedido FROM zepra_ven.item_pedido WHERE sequencial_pedido = 40007",
                "SELECT id_integracao_ravex::text FROM zepra_ven.item_pedido WHERE sequencial_item_pedido = :k",
                "Pedido integrado com sucesso..."},
    CasoPerdida{"NotaFiscalRavex", 'X', "enviarNotasFiscais", RegistroEnvio::NotaFiscal, 4, 42, 0, "Envia",
                "SELECT 4 UNION SELECT 5",
                "SELECT id_integracao_monitoramento::text FROM zepra_nfe.nota_fiscal WHERE id_nota_fiscal = :k",
                "Notas Fiscal Concluída"},
    CasoPerdida{"ItemNotaRavex", 'X', "enviarItensNotasFiscais", RegistroEnvio::ItemNota, 4, 42, 0, "Envia",
                "SELECT id_item_nota FROM zepra_nfe.item_nota WHERE id_nota_fiscal IN (4, 5)",
                "SELECT id_integracao_monitoramento::text FROM zepra_nfe.item_nota WHERE id_item_nota = :k",
                "Notas Fiscal Concluída"},
    CasoPerdida{"ViagemTrafegus", 'T', "InserirViagem", RegistroEnvio::ViagemTrafegus, 5, 52, 0, "Envia",
                "SELECT 52",
                "SELECT id_viagem_trafegus::text FROM zepra_ven.romaneio WHERE sequencial_romaneio = :k",
                "Viagem Efetivada com sucesso!"},
    CasoPerdida{"CarregamentoPathfind", 'P', "confirmarCarregamento", RegistroEnvio::CarregamentoPathfind, 3, 33, 0,
                "Envia", "SELECT 33",
                "SELECT status_monitoramento::text FROM zepra_ven.romaneio WHERE sequencial_romaneio = :k",
                "Liberação de Viagem enviada"},
};

INSTANTIATE_TEST_SUITE_P(Casos, RespostaPerdida, ::testing::ValuesIn(kPerdidas),
                         [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Envios, ChamadaQueNaoSaiuNaoPara) {
    Layout('X');
    auto j = Janela();
    j->vSequencialPedido = 40007;
    j->btnEnviaPedidosClick();
    ASSERT_FALSE(j->HouveErro()) << Painel(*j);
    // the order sent again from scratch, to an address where nothing answers (the token is kept)
    conn.execute("UPDATE zepra_ven.pedido SET id_integracao_ravex = NULL WHERE sequencial_pedido = 40007");
    conn.execute("UPDATE zepra_ven.item_pedido SET id_integracao_ravex = NULL WHERE sequencial_pedido = 40007");
    conn.execute("UPDATE zepra_mat.integracao_api SET url = 'http://127.0.0.1:1' WHERE id_integracao_api = 3");
    for (int vez = 0; vez < 2; ++vez) {
        auto k = Janela();
        k->vSequencialPedido = 40007;
        k->btnEnviaPedidosClick();
        EXPECT_TRUE(Tem(*k, LogColor::Red, QStringLiteral("Atenção! Falha no Envio do Pedido - "))) << Painel(*k);
        EXPECT_FALSE(Tem(*k, LogColor::Red, QStringLiteral("está parado"))) << "a request that never left stops nothing";
        EXPECT_FALSE(k->ChamadaParada().has_value());
    }
    EXPECT_EQ(Situacoes(RegistroEnvio::Pedido, 40007), "CNN");
}

// ---- no request with an empty or zero id --------------------------------------------------------

struct CasoSemId {
    const char* nome;
    std::function<monitoring::ChamadaPlataforma(const QString& url)> chamada;
    const char* motivo;
};

void PrintTo(const CasoSemId& c, std::ostream* os) { *os << c.nome; }

class IdAusente : public ::testing::TestWithParam<CasoSemId> {};

TEST_P(IdAusente, NadaSaiENaoFicaEmAndamento) {
    fakes::ServidorGravador servidor;
    servidor.inicia();
    servidor.responde("*", "/*", fakes::RespostaJson(200, R"({"success":true,"data":"1"})"));
    const auto c = GetParam().chamada(QString::fromStdString(servidor.endereco()) + QStringLiteral("/r/:idRoute"));
    EXPECT_EQ(servidor.total(), 0) << "nothing reached the platform";
    EXPECT_FALSE(c.resposta.respondeu);
    EXPECT_TRUE(c.resposta.naoEnviada);
    EXPECT_TRUE(c.resposta.erro.contains(QString::fromUtf8(GetParam().motivo))) << c.resposta.erro.toStdString();
}

monitoring::ClienteRest::Opcoes Opcoes() {
    monitoring::ClienteRest::Opcoes o;
    o.tempoLimiteMs = 2000;
    return o;
}

INSTANTIATE_TEST_SUITE_P(
    Casos, IdAusente,
    ::testing::Values(
        CasoSemId{"LiberacaoRotaZero",
                  [](const QString& u) { return monitoring::ClientePathfind(Opcoes()).LiberarViagem(u, QStringLiteral("0")); },
                  "a rota \"0\""},
        CasoSemId{"ConsultaRotaVazia",
                  [](const QString& u) {
                      return monitoring::ClientePathfind(Opcoes()).ConsultarLiberacaoViagem(u, QStringLiteral(" "));
                  },
                  "a rota \"\""},
        CasoSemId{"CarregamentoRotaZero",
                  [](const QString& u) {
                      return monitoring::ClientePathfind(Opcoes()).ConfirmarCarregamento(u, QStringLiteral("000"),
                                                                                         {QStringLiteral("POI")});
                  },
                  "a rota \"000\""},
        CasoSemId{"ViagemTrafegusZero",
                  [](const QString& u) {
                      return monitoring::ClienteTrafegus(Opcoes()).MudaStatusViagem(u, QStringLiteral("0"), 1);
                  },
                  "o código da viagem \"0\""},
        CasoSemId{"EntregaSemViagem",
                  [](const QString& u) {
                      return monitoring::ClienteRavex(Opcoes()).EnviarEntrega(u, QStringLiteral("0"),
                                                                              monitoring::Json::object());
                  },
                  "o id da viagem faturada \"0\""},
        CasoSemId{"NotaSemEntrega",
                  [](const QString& u) {
                      return monitoring::ClienteRavex(Opcoes()).EnviarNotaFiscal(u, QStringLiteral("55"), QString(),
                                                                                 monitoring::Json::object());
                  },
                  "o id da entrega \"\""},
        CasoSemId{"ItemSemPedido",
                  [](const QString& u) {
                      return monitoring::ClienteRavex(Opcoes()).EnviarItensPedido(u, QString(),
                                                                                  monitoring::Json::object());
                  },
                  "o id do pedido no Ravex \"\""}),
    [](const auto& i) { return std::string(i.param.nome); });

// ---- the manifest disappears while Envia waits for the platform --------------------------------

/// Runs `acao` once, at the first repaint after the fake received `recurso`'s request.
class DuranteAChamada : public ScriptedInteraction {
public:
    std::function<bool()> chegou;
    std::function<void()> acao;
    void processEvents() override {
        if (acao && chegou && chegou()) {
            auto a = std::move(acao);
            acao = nullptr;
            a();
        }
    }
};

TEST_F(Envios, RomaneioDesfeitoNoMeioDoEnviaNaoRecebeMaisNada) {
    Layout('P');
    pathfind->defineLatencia(700, "confirmarCarregamento");
    DuranteAChamada durante;
    durante.chegou = [] {
        for (const auto& r : pathfind->recursos())
            if (r == "confirmarCarregamento") return true;
        return false;
    };
    durante.acao = [this] {
        // what an undo does to the manifest (the lock keeps the real undo out; this does not ask)
        conn.execute("UPDATE zepra_ven.pedido SET sequencial_romaneio = NULL WHERE sequencial_romaneio = 33");
        conn.execute("DELETE FROM zepra_ven.romaneio WHERE sequencial_romaneio = 33");
    };
    TF_IntegracaoMonitoramentoViagens j(conn, durante);
    j.vCodigoEmpresa = 3;
    j.vSequencialRomaneio = 33;
    j.TempoLimiteMs = 3000;
    j.FormShow();
    j.btn_EnviaClick();
    EXPECT_TRUE(j.HouveErro());
    EXPECT_TRUE(Tem(j, LogColor::Red, QStringLiteral("o romaneio 33 não existe mais na empresa 3"))) << Painel(j);
    EXPECT_EQ(pathfind->recursos(), (std::vector<std::string>{"Authenticate", "confirmarCarregamento"}))
        << "no release asked for a manifest that is gone";
    for (const auto& r : pathfind->requisicoes()) EXPECT_EQ(r.caminho.find("/routes/0/"), std::string::npos);
}

} // namespace
} // namespace zepra::test
