/*
 * Checks the system folder list that PastasDoSistema builds for each edition and drive. It also
 * checks how AjustaConexoesEdicao rewrites the dbxconnections.ini and CONEXOES.INI in a system
 * folder, depending on edition and Firebird generation. The fixture seeds both files before every
 * test. Each test compares whole files byte for byte against the builders from ConexoesEsperadas,
 * so any change to line order, line endings or spacing fails. Some combinations must leave both
 * files untouched, and files that are absent must stay absent.
 */
#include "installer/arquivos/ArquivosSistema.h"

#include "tests/installer/ConexoesEsperadas.h"
#include "tests/support/UnidadesDeTeste.h"

#include <QFile>

using namespace korva::instalador;

using namespace conexoes;

namespace {

class AjustaConexoesTest : public UnidadesDeTeste {
protected:
    // The base SetUp runs first, so the drive folders exist before the files are written under
    // d/SIS; CONEXOES.INI starts out naming the Tondera folder.
    void SetUp() override {
        UnidadesDeTeste::SetUp();
        raiz.grava("d/SIS/dbxconnections.ini", kDbxOriginal);
        raiz.grava("d/SIS/CONEXOES.INI", Conexoes("C:\\KORVA\\TONDERA"));
    }
    QByteArray dbx() const { return raiz.le("d/SIS/dbxconnections.ini"); }
    QByteArray conexoes() const { return raiz.le("d/SIS/CONEXOES.INI"); }
};

} // namespace

TEST(PastasDoSistema, ArvoreDaEdicaoNaUnidade) {
    QStringList tondera;
    // The list starts with the shared KORVA folder, then the edition folder and its UPDATE, LOG
    // and TEMP subfolders, so index 4 is TEMP in every case shown.
    for (const korva::CaminhoWindows &pasta : PastasDoSistema('C', Edicao::Tondera))
        tondera << pasta.texto();
    EXPECT_EQ(tondera, (QStringList{"C:\\KORVA", "C:\\KORVA\\TONDERA", "C:\\KORVA\\TONDERA\\UPDATE",
                                    "C:\\KORVA\\TONDERA\\LOG", "C:\\KORVA\\TONDERA\\TEMP"}));
    EXPECT_EQ(PastaDoSistema('D', Edicao::Joq).texto(), "D:\\KORVA\\JOQ");
    EXPECT_EQ(PastasDoSistema('D', Edicao::Falcira)[4].texto(), "D:\\KORVA\\FALCIRA\\TEMP");
}

TEST_F(AjustaConexoesTest, TonderaComFirebird15EsvaziaOCharset) {
    // With Firebird 1.5 the server and bank arguments are not used: the database entry is fixed,
    // the charset becomes empty and CONEXOES.INI is left alone.
    AjustaConexoesEdicao(korva::CaminhoWindows("D:\\SIS"), Edicao::Tondera, GeracaoFirebird::Fb15,
                         "srv", "c:\\b.fdb");
    EXPECT_EQ(dbx(), Dbxconnections("TOND\xC9RA", "LOCALHOST:C:\\KORVAGDB\\TONDERA\\TONDERA.FDB",
                                    "", "C:\\KORVA\\TONDERA"));
    EXPECT_EQ(conexoes(), Conexoes("C:\\KORVA\\TONDERA"));
}

TEST_F(AjustaConexoesTest, TonderaComFirebird25EJoqNaoMudamNada) {
    AjustaConexoesEdicao(korva::CaminhoWindows("D:\\SIS"), Edicao::Tondera, GeracaoFirebird::Fb25,
                         "srv", "b");
    AjustaConexoesEdicao(korva::CaminhoWindows("D:\\SIS"), Edicao::Joq, GeracaoFirebird::Fb25,
                         "srv", "b");
    EXPECT_EQ(dbx(), kDbxOriginal);
    EXPECT_EQ(conexoes(), Conexoes("C:\\KORVA\\TONDERA"));
}

TEST_F(AjustaConexoesTest, FalciraEscreveSempreAPastaDaUnidadeC) {
    // Server and bank are trimmed and joined with a colon, and the folder written is on drive C
    // even though the system folder is on D.
    AjustaConexoesEdicao(korva::CaminhoWindows("D:\\SIS"), Edicao::Falcira, GeracaoFirebird::Fb25,
                         "  servidor ", " D:\\DADOS\\KORVA.FDB ");
    EXPECT_EQ(dbx(), Dbxconnections("FALCIRA", "servidor:D:\\DADOS\\KORVA.FDB", "ISO8859_1",
                                    "C:\\KORVA\\FALCIRA"));
    EXPECT_EQ(conexoes(), Conexoes("C:\\KORVA\\FALCIRA"));
}

TEST_F(AjustaConexoesTest, FalciraComCamposVaziosGravaSoDoisPontos) {
    AjustaConexoesEdicao(korva::CaminhoWindows("D:\\SIS"), Edicao::Falcira, GeracaoFirebird::Fb25,
                         "", "");
    EXPECT_EQ(dbx(), Dbxconnections("FALCIRA", ":", "ISO8859_1", "C:\\KORVA\\FALCIRA"));
}

TEST_F(AjustaConexoesTest, FalciraComDbxconnectionsVazioGanhaASecao) {
    // An empty file gains a section with the database entry and the two server folder entries,
    // each line ending in CRLF and with no charset line.
    raiz.grava("d/SIS/dbxconnections.ini", "");
    AjustaConexoesEdicao(korva::CaminhoWindows("D:\\SIS"), Edicao::Falcira, GeracaoFirebird::Fb25,
                         "srv", "b");
    EXPECT_EQ(dbx(), "[FALCIRA]\r\n"
                     "Database=srv:b\r\n"
                     "Servidor Aplica\xE7\xE3o=C:\\KORVA\\FALCIRA\r\n"
                     "Servidor Transa\xE7\xE3o=C:\\KORVA\\FALCIRA\r\n");
}

TEST_F(AjustaConexoesTest, ArquivosAusentesSaoIgnorados) {
    QFile::remove(raiz.arquivo("d/SIS/dbxconnections.ini"));
    QFile::remove(raiz.arquivo("d/SIS/CONEXOES.INI"));
    // Neither call creates an absent file, and neither throws.
    AjustaConexoesEdicao(korva::CaminhoWindows("D:\\SIS"), Edicao::Falcira, GeracaoFirebird::Fb25,
                         "srv", "b");
    AjustaConexoesEdicao(korva::CaminhoWindows("D:\\SIS"), Edicao::Tondera, GeracaoFirebird::Fb15,
                         "srv", "b");
    EXPECT_FALSE(QFile::exists(raiz.arquivo("d/SIS/dbxconnections.ini")));
    EXPECT_FALSE(QFile::exists(raiz.arquivo("d/SIS/CONEXOES.INI")));
}
