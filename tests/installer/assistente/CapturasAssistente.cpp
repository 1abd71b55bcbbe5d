// Walks the wizard through a Falcira installation on drive D up to its module page and saves
// each page as a PNG file in the folder given as the first argument: selecao.png, pastas.png,
// conexao.png, modulos.png, modulos-extraido.png (after the first row's extraction),
// processando.png and conectando.png (the progress window over the module page).
// The drive table (KORVA_UNIDADES) must map D, and D:\KORVA\FALCIRA\KORVA_CLIENTE.INI must name
// a reachable database, as scripts/executar.sh prepares them. Message boxes are answered at
// once and pauses skipped; a step that does not reach its page ends the program with status 1.
// Run it under a display, e.g. xvfb-run -a -s "-screen 0 1024x768x24" korva_capturas <pasta>.

#include "tests/installer/assistente/RoteiroAssistente.h"

#include "installer/assistente/ufrmPrincipal.h"
#include "installer/operacoes/ObservadorRegistro.h"
#include "installer/registro/ResumoExecucao.h"

#include "shared/ui/AplicacaoGravadora.h"
#include "shared/ui/AplicacaoQt.h"
#include "shared/ui/ufrmProcessando.h"

#include <QDir>
#include <QLabel>
#include <QTableView>
#include <QTest>

#include <cstdio>
#include <stdexcept>

using namespace korva::instalador;

using namespace korva;

namespace {

void Salva(QWidget &janela, const QString &arquivo) {
    if (!QTest::qWaitForWindowExposed(&janela))
        throw std::runtime_error("a janela não apareceu: " + arquivo.toStdString());
    QTest::qWait(100);
    if (!janela.grab().save(arquivo))
        throw std::runtime_error("não foi possível gravar " + arquivo.toStdString());
    std::printf("%s\n", qPrintable(arquivo));
}

void Exige(const RoteiroAssistente &roteiro, const char *pagina, AplicacaoGravadora &gravadora) {
    if (roteiro.paginaAtual() == pagina)
        return;
    QString mensagens;
    for (const auto &c : gravadora.chamadas())
        if (c.tipo == AplicacaoGravadora::Tipo::Mensagem ||
            c.tipo == AplicacaoGravadora::Tipo::Erro)
            mensagens += "\n  " + c.titulo + ": " + c.texto;
    throw std::runtime_error(QString("o assistente não chegou a %1 (está em %2)%3")
                                 .arg(pagina, roteiro.paginaAtual(), mensagens)
                                 .toStdString());
}

} // namespace

int main(int argc, char **argv) {
    QApplicationKorva app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "uso: korva_capturas <pasta>\n");
        return 2;
    }
    const QDir pasta(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(pasta.path());
    AplicacaoGravadora &gravadora = InstalaGravadora();
    // The wizard records what it writes, as the program's start has it do.
    ResumoExecucao::Inicia("instalacao");
    RegistraExecucoes();
    try {
        TForm1 form;
        RoteiroAssistente roteiro(form);
        form.show();
        Salva(form, pasta.filePath("selecao.png"));

        roteiro.clicaItem("RdGrpSelecaoSistema", 1); // Falcira
        roteiro.escolheUnidade('D');
        bool pastasSalvas = false;
        gravadora.setObservador([&](const AplicacaoGravadora::Chamada &c) {
            auto *pastaAtual = form.findChild<QLabel *>("LblPasta");
            if (c.tipo == AplicacaoGravadora::Tipo::Pausa && !pastasSalvas &&
                pastaAtual->text().startsWith("Arquivos descompactados")) {
                pastasSalvas = true;
                form.repaint();
                form.grab().save(pasta.filePath("pastas.png"));
                std::printf("%s\n", qPrintable(pasta.filePath("pastas.png")));
            }
        });
        roteiro.clica("BtnAvancarSistema");
        gravadora.setObservador(nullptr);
        Exige(roteiro, "TbShtConexao", gravadora);
        Salva(form, pasta.filePath("conexao.png"));

        roteiro.clica("BtnAvancarConexao");
        Exige(roteiro, "TbShtExtrairModulo", gravadora);
        auto *grade = roteiro.componente<QTableView>("DbGrdModulos");
        if (grade->model()->rowCount() == 0)
            throw std::runtime_error("a lista de módulos está vazia");
        Salva(form, pasta.filePath("modulos.png"));
        // After an extraction: the INSTALADA column from the record, newer rows in bold.
        roteiro.clicaLinhaModulo(0);
        roteiro.clica("BtnExtrairArquivo");
        Salva(form, pasta.filePath("modulos-extraido.png"));

        // The connection's wait: a status longer than its line is cut, whole in its tooltip.
        QWidget *conectando = AbreProcessando(&form, "Conectando ao banco de dados...", false, 100);
        if (!conectando)
            throw std::runtime_error("a janela de progresso não abriu");
        Salva(*conectando, pasta.filePath("conectando.png"));
        delete conectando;

        QWidget *processando = AbreProcessando(&form, "Descompactando arquivo...", false, 100);
        if (!processando)
            throw std::runtime_error("a janela de progresso não abriu");
        Salva(*processando, pasta.filePath("processando.png"));
        delete processando;
    } catch (const std::exception &erro) {
        std::fprintf(stderr, "korva_capturas: %s\n", erro.what());
        return 1;
    }
    return 0;
}
