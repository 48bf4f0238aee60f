// The print session: the route through the engine and what an early end leaves behind.
#include "reports/sessaoimpressao.h"

#include "relatoriofixture.h"

#include "shell/globais.h"

#include <stdexcept>

class SessaoTest : public RelatorioTest {};

TEST_F(SessaoTest, APrintGoesThroughTheDialogTheQuestionAndTheEngineToTheViewer)
{
    // Both globals start at values other than the ones aoEscolher expects, so the checks in the
    // hook hold only if the session has set them before the hook runs.
    G().PrefixoImpressora.clear();
    G().TipoImpressao = QLatin1Char('G');
    destino.aoEscolher = [] {
        EXPECT_EQ(G().PrefixoImpressora, QString(QChar(15)));
        EXPECT_EQ(G().TipoImpressao, QLatin1Char('T'));
    };
    destino.linhas = 5;
    {
        SessaoImpressao s;
        s.EscolheDestino();
        ASSERT_TRUE(SessaoImpressao::Confirma());
        ASSERT_TRUE(s.Abre(40));
        // The page length comes from destino.linhas (5), not from the 40 given to Abre, which
        // returns as the line width at the end of the test; 99 is already beyond that page.
        EXPECT_EQ(G().TamanhoPagina, 5);
        EXPECT_EQ(G().LinhaAtual, 99);
        s.motor().CabecalhoPadrao("TITULO", "");
        s.motor().EscreveTexto(5, 1, "corpo");
        s.Conclui();
    }
    EXPECT_EQ(Mensagens(), QStringList{"Confirma Emissao"});
    EXPECT_EQ(destino.fechamentos, 1);
    EXPECT_EQ(destino.descartes, 0);
    ASSERT_EQ(launches.started.size(), 1u);
    const QByteArray bytes = SaidaGerada();
    // The literal is split after \x1b because a hex escape takes every hex digit that follows, so
    // \x1b2F would be read as one character.
    EXPECT_TRUE(bytes.startsWith("\x0f\x1b" "2FOLHA DE PAGAMENTO:EMPREDATA.:05/03/2026\r\n")) << bytes.left(40).toStdString();
    EXPECT_TRUE(bytes.endsWith(QByteArray("corpo").leftJustified(40, ' ') + "\r\n"));
}

TEST_F(SessaoTest, LeavingAfterOpeningWithoutConcludingDiscardsAndEmptiesTheTitle)
{
    // s is local to the lambda, so a throw and a plain return both run its destructor, and
    // descartes grows by one each time: 1, then 2.
    const auto imprime = [&](bool lanca) {
        SessaoImpressao s;
        s.EscolheDestino();
        ASSERT_TRUE(s.Abre());
        s.motor().CabecalhoPadrao("RELATORIO QUE FALHA", "");
        EXPECT_EQ(G().TituloRelatorio, "RELATORIO QUE FALHA");
        if (lanca) throw std::runtime_error("disco cheio");
    };
    EXPECT_THROW(imprime(true), std::runtime_error);
    EXPECT_EQ(destino.descartes, 1);
    EXPECT_TRUE(G().TituloRelatorio.isEmpty());
    imprime(false);  // an early return
    EXPECT_EQ(destino.descartes, 2);
    EXPECT_EQ(destino.fechamentos, 0);
    EXPECT_TRUE(launches.started.empty());
    EXPECT_TRUE(G().TituloRelatorio.isEmpty());
}

TEST_F(SessaoTest, NothingOpenedNothingDiscarded)
{
    {
        SessaoImpressao s;
        s.EscolheDestino();
        // The answer has to be queued before Confirma asks.
        msgs.answer(plat::BtnNo);
        EXPECT_FALSE(SessaoImpressao::Confirma());
    }
    EXPECT_EQ(destino.aberturas, 0);
    EXPECT_EQ(destino.descartes, 0);
}

TEST_F(SessaoTest, MissingRowMessagesOncePerKey)
{
    // The key decides: the second 123 returns false and shows nothing, so three calls leave two
    // messages.
    AvisosUnicos a;
    EXPECT_TRUE(a.Avisa("123", "Historico nao cadastrado 123 "));
    EXPECT_FALSE(a.Avisa("123", "Historico nao cadastrado 123 "));
    EXPECT_TRUE(a.Avisa("124", "Historico nao cadastrado 124 "));
    EXPECT_EQ(Mensagens(), (QStringList{"Historico nao cadastrado 123 ", "Historico nao cadastrado 124 "}));
    EXPECT_EQ(msgs.shown[0].kind, plat::MsgKind::Plain);
}
