// The [Visilog] installation settings: what a valid section gives and each fault refused with
// the key at fault.
#include "returns/visilog/configuracao_visilog.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace zepra::returns::visilog;

namespace {

// The tests write ini text into a temporary directory, have LeConfiguracaoVisilog read it back
// from disk, and check either the fields of the returned settings or the text of the ErroVisilog
// it throws. The refused cases reuse the same helpers and differ only in the section they write.
// googletest builds a new fixture object for each test, so no ini file carries over from one case
// to the next.
class ConfiguracaoVisilogTeste : public ::testing::Test {
protected:
    QTemporaryDir pasta;
    QString ini() const { return pasta.filePath(QStringLiteral("zepra.ini")); }
    // ASSERT_TRUE leaves only this helper, so a test goes on after a failed open, already marked
    // as failed. f is closed and flushed at the end of the scope, before the reader opens the
    // file.
    void escreve(const QByteArray& conteudo) {
        QFile f(ini());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    }
};

TEST_F(ConfiguracaoVisilogTeste, SecaoCompletaComHttps) {
    // Both sections have a host key: getting the second one shows that the key is looked up inside
    // [Visilog]. HTTPS in capitals must come back as https.
    escreve("[Banco]\nhost=/tmp\n[Visilog]\nhost=rotas.visilog.example:8443\nesquema=HTTPS\nconta=4321\nlocal=001\ntempo_limite=5\n");
    const auto c = LeConfiguracaoVisilog(ini());
    EXPECT_EQ(c.host, "rotas.visilog.example:8443");
    EXPECT_EQ(c.esquema, "https");
    EXPECT_EQ(c.conta, 4321);
    EXPECT_EQ(c.local, "001");
    EXPECT_EQ(c.tempoLimiteS, 5);
    EXPECT_EQ(c.EnderecoServico(),
              "https://rotas.visilog.example:8443/Visilog_Rotas_PR_G/Service/VisiLog_Rotas_PRO_WS.asmx");
    EXPECT_EQ(c.EnderecoWsdl(), c.EnderecoServico() + "?wsdl");
}

TEST_F(ConfiguracaoVisilogTeste, HttpETempoPadrao) {
    // With esquema and tempo_limite left out, the scheme falls back to http and the time limit to
    // the class constant.
    escreve("[Visilog]\nhost=127.0.0.1:18085\nconta=1\nlocal=123\n");
    const auto c = LeConfiguracaoVisilog(ini());
    EXPECT_EQ(c.esquema, "http");
    EXPECT_EQ(c.tempoLimiteS, ConfiguracaoVisilog::TempoLimitePadraoS);
    EXPECT_EQ(c.EnderecoServico(), "http://127.0.0.1:18085/Visilog_Rotas_PR_G/Service/VisiLog_Rotas_PRO_WS.asmx");
}

TEST_F(ConfiguracaoVisilogTeste, ArquivoInexistente) {
    try {
        LeConfiguracaoVisilog(pasta.filePath("nao.ini"));
        FAIL();
    } catch (const ErroVisilog& e) {
        EXPECT_NE(std::string(e.what()).find("não existe"), std::string::npos) << e.what();
    }
}

// secao is what follows the [Visilog] header; trecho is a piece of the message expected for it.
struct CasoIni {
    const char* nome;
    const char* secao;
    const char* trecho;
};
std::ostream& operator<<(std::ostream& o, const CasoIni& c) { return o << c.nome; }

class ConfiguracaoInvalida : public ConfiguracaoVisilogTeste, public ::testing::WithParamInterface<CasoIni> {};

TEST_P(ConfiguracaoInvalida, RecusadaComAChave) {
    escreve(QByteArray("[Visilog]\n") + GetParam().secao);
    try {
        LeConfiguracaoVisilog(ini());
        FAIL() << "aceitou";
    } catch (const ErroVisilog& e) {
        const std::string m = e.what();
        // The message must name both the fault and the section, so that whoever edits the ini
        // finds the place.
        EXPECT_NE(m.find(GetParam().trecho), std::string::npos) << m;
        EXPECT_NE(m.find("[Visilog]"), std::string::npos) << m;
    }
}

// Each section has a single fault, so the message cannot come from another key. Port 70000 is over
// the 65535 limit, and conta 12a must be refused whole, not read as 12.
INSTANTIATE_TEST_SUITE_P(
    Casos, ConfiguracaoInvalida,
    ::testing::Values(CasoIni{"sem_host", "conta=1\nlocal=001\n", "falta a chave host"},
                      CasoIni{"host_com_caminho", "host=a.b/c\nconta=1\nlocal=001\n", "host \"a.b/c\""},
                      CasoIni{"host_com_credencial", "host=u@a.b\nconta=1\nlocal=001\n", "não é um nome de servidor"},
                      CasoIni{"host_com_esquema", "host=\"http://a.b\"\nconta=1\nlocal=001\n", "não é um nome de servidor"},
                      CasoIni{"porta_grande", "host=a.b:70000\nconta=1\nlocal=001\n", "não é um nome de servidor"},
                      CasoIni{"esquema_ftp", "host=a\nesquema=ftp\nconta=1\nlocal=001\n", "esquema \"ftp\""},
                      CasoIni{"sem_conta", "host=a\nlocal=001\n", "falta a chave conta"},
                      CasoIni{"conta_texto", "host=a\nconta=12a\nlocal=001\n", "conta \"12a\""},
                      CasoIni{"sem_local", "host=a\nconta=1\n", "falta a chave local"},
                      CasoIni{"local_dois_digitos", "host=a\nconta=1\nlocal=01\n", "local \"01\""},
                      CasoIni{"tempo_zero", "host=a\nconta=1\nlocal=001\ntempo_limite=0\n", "tempo_limite \"0\""}),
    [](const ::testing::TestParamInfo<CasoIni>& i) { return std::string(i.param.nome); });

} // namespace
