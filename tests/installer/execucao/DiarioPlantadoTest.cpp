// The system folder's journal and lock as the drive's owner can attack them while root runs:
// a journal they planted is never replayed against a file outside the folder, and an uninstall
// and an install racing on the same folder never leave files without their record.

#include "tests/installer/execucao/InstalacaoSemJanelaTeste.h"

#include <QThread>
#include <QUrl>

#include <future>

#include <sys/stat.h>
#include <unistd.h>

using namespace korva::teste::semjanela;

namespace {

constexpr uid_t kDonoDaUnidade = 65534; // the drive's owner: an ordinary user

struct Dono {
    uid_t uid = 0;
    mode_t modo = 0;
    bool operator==(const Dono &) const = default;
};

Dono DonoDe(const QString &arquivo) {
    struct stat dados {};
    if (::lstat(QFile::encodeName(arquivo).constData(), &dados) != 0)
        return {};
    return {dados.st_uid, dados.st_mode & 07777};
}

} // namespace

// Journals planted in the system folder (by its owner, or left writable by anyone), then root
// runs each mode that writes: a journal that names anything outside the folder, or that the run
// may not trust, never touches a file (canaries outside keep their bytes and owner, the files
// it names inside stay); one that would undo files ends the run with 13 and says why; one that
// asks for nothing is put aside and the run goes on.
TEST_F(InstalacaoSemJanelaTest, DiarioPlantadoNaoEDesfeito) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "the attack is a user's file read by a run as root";
    const QStringList conexao{"--servidor", "localhost", "--banco", banco->caminho()};
    const QStringList unidade{"--sistema", "Falcira", "--unidade", "D"};
    ASSERT_EQ(Executa(QStringList{"--silencioso", "--todos-modulos"} + unidade + conexao).codigo,
              0);
    const QString korva = host('D', "KORVA");
    const QString guardada = raiz.arquivo("guardada");
    ASSERT_TRUE(QDir().mkpath(guardada));
    ASSERT_EQ(QProcess::execute("cp", {"-a", korva, guardada}), 0);

    const QString canario = raiz.grava("fora/de-root.txt", "de root");
    ::chmod(QFile::encodeName(canario).constData(), 0600);
    raiz.grava("c/KORVA/FALCIRA/libKorvaMM.so", "de outra unidade");
    const Dono donoCanario = DonoDe(canario);
    const QByteArray alvo = QUrl::toPercentEncoding(canario);
    const QByteArray bytesProtegido = raiz.le("d/KORVA/FALCIRA/libKorvaMM.so");

    const struct {
        const char *nome;
        QByteArray conteudo;
        bool doDono;   // written by the drive's owner (else root's, writable by anyone)
        bool recusado; // it asks for an undo the run may not trust: exit 13
    } diarios[] = {
        {"host paths of an earlier form",
         "O\t1\tx\nN\t" + alvo + "\nB\t" + alvo + "\t" + alvo + "\n", true, false},
        {"a path climbing out of the folder", "O\t1\tx\nN\tS\t..%2F..%2F..%2Ffora%2Fde-root.txt\n",
         false, false},
        {"the owner's undo of a file inside", "O\t1\tx\nN\tS\tlibKorvaMM.so\n", true, true},
        {"root's journal that anyone may write", "O\t1\tx\nN\tS\tlibKorvaMM.so\n", false, true},
    };
    for (const auto &d : diarios) {
        for (const char *modo : {"--repara", "--atualiza", "--desinstala", "--silencioso"}) {
            SCOPED_TRACE(std::string(d.nome) + " " + modo);
            QDir(korva).removeRecursively();
            ASSERT_EQ(QProcess::execute("cp", {"-a", guardada + "/KORVA", host('D')}), 0);
            const QString diario =
                raiz.grava("d/KORVA/FALCIRA/KORVA_INSTALACAO.diario", d.conteudo);
            if (d.doDono)
                ASSERT_EQ(
                    ::chown(QFile::encodeName(diario).constData(), kDonoDaUnidade, kDonoDaUnidade),
                    0);
            else
                ::chmod(QFile::encodeName(diario).constData(), 0666);

            const QStringList argumentos =
                QStringList{modo} + unidade + (modo[2] == 's' ? conexao : QStringList{});
            const Execucao e = Executa(argumentos);

            EXPECT_EQ(raiz.le("fora/de-root.txt"), "de root");
            EXPECT_EQ(DonoDe(canario), donoCanario);
            EXPECT_EQ(raiz.le("c/KORVA/FALCIRA/libKorvaMM.so"), "de outra unidade");
            if (d.recusado) {
                EXPECT_EQ(e.codigo, 13) << e.erros.toStdString();
                EXPECT_TRUE(e.erros.contains("KORVA_INSTALACAO.diario não é confiável"))
                    << e.erros.toStdString();
                EXPECT_EQ(raiz.le("d/KORVA/FALCIRA/libKorvaMM.so"), bytesProtegido);
            } else {
                EXPECT_EQ(e.codigo, 0) << e.erros.toStdString();
            }
            EXPECT_NE(raiz.le("d/KORVA/FALCIRA/KORVA_INSTALACAO.diario"), d.conteudo)
                << "an untrusted journal is put aside, never left to be replayed";
        }
    }
}

// An uninstall and an install started together on the same folder, again and again: the system
// folder's lock is held by the uninstall until the folder is gone, so whichever comes second
// waits or is refused (8), and the folder ends either empty or a complete, recorded installation
// (never files left without the record that lets a later run remove them).
TEST_F(InstalacaoSemJanelaTest, DesinstalacaoEInstalacaoAoMesmoTempo) {
    const QStringList instala{"--silencioso", "--sistema", "Falcira", "--unidade",     "D",
                              "--servidor",   "localhost", "--banco", banco->caminho()};
    const QStringList desinstala{"--desinstala", "--sistema", "Falcira", "--unidade", "D"};
    const QString sistema = host('D', "KORVA/FALCIRA");
    constexpr int kRodadas = 6;
    for (int rodada = 0; rodada < kRodadas; ++rodada) {
        SCOPED_TRACE(rodada);
        ASSERT_EQ(Executa(instala).codigo, 0);
        std::future<Execucao> primeira =
            std::async(std::launch::async, [&] { return Executa(desinstala); });
        // Spread the second start over the first one's run.
        QThread::msleep(40 * rodada);
        const Execucao segunda = Executa(instala);
        const Execucao remocao = primeira.get();
        EXPECT_TRUE(remocao.codigo == 0 || remocao.codigo == 8) << remocao.erros.toStdString();
        EXPECT_TRUE(segunda.codigo == 0 || segunda.codigo == 8) << segunda.erros.toStdString();
        const bool registrada = QFileInfo::exists(sistema + "/KORVA_INSTALACAO.json");
        QMap<QString, QByteArray> arvore = Arvore(sistema);
        arvore.removeIf([](const auto &arquivo) { return arquivo.key().startsWith("LOG/"); });
        if (registrada) {
            const Execucao verificada = Executa(QStringList{"--verifica"} + instala.mid(1));
            EXPECT_EQ(verificada.codigo, 0) << verificada.erros.toStdString();
        } else {
            EXPECT_TRUE(arvore.isEmpty()) << arvore.keys().join(' ').toStdString();
        }
    }
}
