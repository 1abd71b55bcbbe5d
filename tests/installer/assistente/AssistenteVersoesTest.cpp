// The module page and the installed versions: the row it starts on, the question before an older
// version replaces the installed one, the marks of the rows, the INSTALADA column after each
// extraction.

#include "tests/installer/assistente/AssistenteBanco.h"

#include "installer/operacoes/ObservadorRegistro.h"
#include "installer/registro/RegistroInstalacao.h"
#include "installer/registro/ResumoExecucao.h"

#include <QFont>

using namespace korva::instalador;

using namespace assistente_banco;

namespace {

class AssistenteVersoesTest : public AssistenteBancoTest {
protected:
    void SetUp() override {
        AssistenteBancoTest::SetUp();
        // The run records what it writes, as the program's start has it do.
        RegistraExecucoes();
    }
    void TearDown() override {
        DefineObservadorExecucao(nullptr);
        AssistenteBancoTest::TearDown();
    }
    // The record of D:\KORVA\FALCIRA lists PAINEL.EXE at that version.
    void Instalada(const QString &versao) {
        QDir().mkpath(host('D', "KORVA/FALCIRA"));
        RegistroInstalacao nova;
        nova.edicao = "Falcira";
        nova.unidade = "D";
        RegistroInstalacao registro =
            LeRegistro(korva::CaminhoWindows("D:\\KORVA\\FALCIRA")).value_or(nova);
        ModuloRegistrado painel;
        painel.numero = 1;
        painel.nome = "Painel de Vendas";
        painel.programa = "PAINEL.EXE";
        painel.versao = versao;
        painel.quando = QDateTime::currentDateTimeUtc();
        registro.RegistraModulo(painel);
        GravaRegistro(korva::CaminhoWindows("D:\\KORVA\\FALCIRA"), registro);
    }
    QAbstractItemModel *modelo() const {
        return roteiro->componente<QTableView>("DbGrdModulos")->model();
    }
    int linhaDaVersao(const char *versao) const {
        return modelo()->match(modelo()->index(0, 3), Qt::DisplayRole, versao)[0].row();
    }
    int linhaAtual() const {
        return roteiro->componente<QTableView>("DbGrdModulos")->currentIndex().row();
    }
    QString instalada(int linha) const { return modelo()->index(linha, 4).data().toString(); }
    bool negrito(int linha) const {
        return qvariant_cast<QFont>(modelo()->index(linha, 1).data(Qt::FontRole)).bold();
    }
};

} // namespace

TEST_F(AssistenteVersoesTest, ComecaNaVersaoInstaladaSenaoNaMaisRecente) {
    ChegaAosModulos();
    ASSERT_EQ(modelo()->index(0, 2).data().toString(), "PAINEL.EXE") << "the first module";
    EXPECT_EQ(linhaAtual(), linhaDaVersao("1.0.0.2")) << "nothing installed: the newest";

    Instalada("1.0.0.1");
    roteiro->clica("BtnVoltaConfigConexao");
    roteiro->clica("BtnAvancarSistema");
    roteiro->clica("BtnAvancarConexao");
    ASSERT_EQ(roteiro->paginaAtual(), "TbShtExtrairModulo");
    EXPECT_EQ(linhaAtual(), linhaDaVersao("1.0.0.1"));
    EXPECT_EQ(instalada(linhaDaVersao("1.0.0.2")), "1.0.0.1");
    EXPECT_TRUE(negrito(linhaDaVersao("1.0.0.2"))) << "newer than the installed one";
    EXPECT_FALSE(negrito(linhaDaVersao("1.0.0.1")));
    // The database's versions are unsigned: the attention icon with its tooltip, beside the
    // version's marks.
    const QModelIndex primeira = modelo()->index(linhaDaVersao("1.0.0.2"), 0);
    EXPECT_TRUE(primeira.data(Qt::DecorationRole).isValid());
    EXPECT_EQ(primeira.data(Qt::ToolTipRole).toString(), "Módulo sem assinatura");

    // Extracting the newer row: the column follows the record at once, no row is newer then.
    Extrai(linhaDaVersao("1.0.0.2"));
    EXPECT_EQ(mensagens().value(mensagens().size() - 1), kSucessoExtracao)
        << "after the signature policy's warning";
    EXPECT_EQ(instalada(linhaDaVersao("1.0.0.1")), "1.0.0.2");
    EXPECT_FALSE(negrito(linhaDaVersao("1.0.0.2")));
}

TEST_F(AssistenteVersoesTest, VersaoMaisAntigaSoComSim) {
    Instalada("1.0.0.2");
    ChegaAosModulos();
    EXPECT_EQ(linhaAtual(), linhaDaVersao("1.0.0.2"));
    raiz.grava("d/KORVA/FALCIRA/PAINEL.EXE", "painel 2");
    const QString pergunta = "KORVA | A versão instalada de Painel de Vendas é 1.0.0.2. Substituir "
                             "pela versão 1.0.0.1, mais antiga?";
    const struct {
        QList<int> respostas; // none: the default button
        const char *painel;
    } casos[] = {{{}, "painel 2"}, {{korva::IDNO}, "painel 2"}, {{korva::IDYES}, "painel 1"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.painel);
        limpa();
        app->respondeMensagens(c.respostas);
        Extrai(linhaDaVersao("1.0.0.1"));
        ASSERT_FALSE(mensagens().isEmpty());
        EXPECT_EQ(mensagens()[0], pergunta);
        EXPECT_EQ(app->chamadas(Tipo::Mensagem)[0].estilo,
                  korva::MB_YESNO | korva::MB_ICONQUESTION | korva::MB_DEFBUTTON2);
        EXPECT_EQ(raiz.le("d/KORVA/FALCIRA/PAINEL.EXE"), c.painel);
        if (c.respostas != QList<int>{korva::IDYES})
            EXPECT_EQ(mensagens().size(), 1) << "nothing but the question";
        else
            EXPECT_EQ(mensagens().last(), kSucessoExtracao);
    }
    EXPECT_EQ(instalada(0), "1.0.0.1") << "the older version, once confirmed, is the installed";
}
