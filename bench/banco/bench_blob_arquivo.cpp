// A 500 MB blob from a client dataset to a file, against the same blob read by a minimal loop
// over the Firebird client with 64 KB segments, in the same run. Each read runs in a child
// process of its own, so its peak memory (VmHWM) is its own; the two alternate over rounds.
// Goals: peak memory of the client dataset under 64 MB; time ratio <= 1.2.
//
//   bench_blob_arquivo [cache folder] [megabytes]

#include "bench/comum/Medicao.h"
#include "bench/comum/Rodadas.h"
#include "tests/database/BancoTeste.h"

#include "platform/dados/TClientDataSet.h"
#include "platform/dados/TDataSetProvider.h"
#include "platform/dados/TLocalConnection.h"
#include "platform/dados/TSQLConnection.h"
#include "platform/dados/TSQLDataSet.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>

#include <ibase.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <firebird/Interface.h>
#include <unistd.h>

using namespace korva;

namespace {

const char kConsulta[] = "SELECT ARQUIVO FROM UC_VERSAO WHERE UC_IDVERSAO = 1";

long PicoMemoriaKb() {
    QFile status("/proc/self/status");
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &linha : status.readAll().split('\n'))
        if (linha.startsWith("VmHWM:"))
            return linha.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// Through the layers: a client dataset over a provider of the local connection.
void LeComDataSetCliente(const QString &local, const QString &destino) {
    TSQLConnection conexao;
    conexao.Params.Add("Database=" + local);
    conexao.Params.Add("ServerCharSet=ISO8859_1");
    conexao.Open();
    TSQLDataSet conjunto;
    conjunto.SQLConnection = &conexao;
    TDataSetProvider provedor("DSPConsulta1", conjunto, poAllowCommandText);
    TLocalConnection ponto;
    ponto.RegistraProvedor(provedor);
    TClientDataSet cds;
    cds.RemoteServer = &ponto;
    cds.ProviderName = "DSPConsulta1";
    cds.CommandText = kConsulta;
    cds.Open();
    cds.FieldByName("ARQUIVO").SalvaEmArquivo(korva::CaminhoLocal(destino));
    cds.Close();
    conexao.Close();
}

// The reference: the Firebird client's OO API, 64 KB segments straight to the file.
void LeComClienteFirebird(const QString &local, const QString &destino) {
    using namespace Firebird;
    IMaster *mestre = fb_get_master_interface();
    ThrowStatusWrapper status(mestre->getStatus());
    IXpbBuilder *dpb =
        mestre->getUtilInterface()->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&status, isc_dpb_user_name, qgetenv("ISC_USER").constData());
    dpb->insertString(&status, isc_dpb_password, qgetenv("ISC_PASSWORD").constData());
    IAttachment *anexo = mestre->getDispatcher()->attachDatabase(
        &status, local.toLocal8Bit().constData(), dpb->getBufferLength(&status),
        dpb->getBuffer(&status));
    ITransaction *transacao = anexo->startTransaction(&status, 0, nullptr);
    IStatement *comando =
        anexo->prepare(&status, transacao, 0, kConsulta, 3, IStatement::PREPARE_PREFETCH_METADATA);
    IMessageMetadata *meta = comando->getOutputMetadata(&status);
    std::vector<unsigned char> linha(meta->getMessageLength(&status));
    IResultSet *cursor = comando->openCursor(&status, transacao, nullptr, nullptr, meta, 0);
    cursor->fetchNext(&status, linha.data());
    ISC_QUAD id;
    std::memcpy(&id, linha.data() + meta->getOffset(&status, 0), sizeof id);
    IBlob *blob = anexo->openBlob(&status, transacao, &id, 0, nullptr);
    const int arquivo =
        open(QFile::encodeName(destino).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<unsigned char> segmento(65535);
    unsigned lidos = 0;
    while (blob->getSegment(&status, unsigned(segmento.size()), segmento.data(), &lidos) !=
           IStatus::RESULT_NO_DATA)
        if (write(arquivo, segmento.data(), lidos) != ssize_t(lidos))
            throw std::runtime_error("escrita");
    close(arquivo);
    blob->close(&status);
    cursor->close(&status);
    meta->release();
    comando->free(&status);
    transacao->commit(&status);
    anexo->detach(&status);
    dpb->dispose();
    status.dispose();
}

QByteArray Resumo(const QString &caminho) {
    QFile arquivo(caminho);
    arquivo.open(QIODevice::ReadOnly);
    QCryptographicHash resumo(QCryptographicHash::Md5);
    resumo.addData(&arquivo);
    return resumo.result().toHex();
}

struct Medida {
    double segundos;
    long picoKb;
};

Medida RodaFilho(const QString &modo, const QString &local, const QString &destino) {
    QProcess filho;
    filho.start(QCoreApplication::applicationFilePath(), {modo, local, destino});
    filho.waitForFinished(-1);
    const QList<QByteArray> partes = filho.readAllStandardOutput().trimmed().split(' ');
    if (filho.exitCode() != 0 || partes.size() != 2) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(modo),
                     filho.readAllStandardError().constData());
        std::exit(1);
    }
    return {partes[0].toDouble(), partes[1].toLong()};
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    qputenv("ISC_USER", qEnvironmentVariable("KORVA_DB_USUARIO", "SYSDBA").toUtf8());
    qputenv("ISC_PASSWORD", qEnvironmentVariable("KORVA_DB_SENHA", "ortlesamp").toUtf8());
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1].startsWith("--")) {
        const auto inicio = std::chrono::steady_clock::now();
        if (args[1] == "--cds")
            LeComDataSetCliente(args[2], args[3]);
        else
            LeComClienteFirebird(args[2], args[3]);
        const std::chrono::duration<double> tempo = std::chrono::steady_clock::now() - inicio;
        std::printf("%.3f %ld\n", tempo.count(), PicoMemoriaKb());
        return 0;
    }

    const QString cache = korva::bench::PastaCache(argc, argv);
    const qint64 megabytes = argc > 2 ? QByteArray(argv[2]).toLongLong() : 500;
    const QString origem =
        korva::bench::GaranteEntrada(cache, QString("korva-blob-%1m.bin").arg(megabytes),
                                     megabytes << 20, [&](const QString &caminho) {
                                         QFile arquivo(caminho);
                                         arquivo.open(QIODevice::WriteOnly);
                                         QByteArray bloco(1 << 20, Qt::Uninitialized);
                                         quint64 x = 88172645463325252ull;
                                         for (qint64 m = 0; m < megabytes; ++m) {
                                             for (char &c : bloco) {
                                                 x ^= x << 13, x ^= x >> 7, x ^= x << 17;
                                                 c = char(x);
                                             }
                                             arquivo.write(bloco);
                                         }
                                     });

    BancoTeste banco;
    banco.isql("INSERT INTO UC_MODULOS VALUES (1, 'Grande', 'GRANDE.EXE');");
    {
        TSQLConnection conexao;
        conexao.Params.Add("Database=" + banco.local());
        conexao.Open();
        TSQLDataSet insere;
        insere.SQLConnection = &conexao;
        insere.setCommandText("INSERT INTO UC_VERSAO VALUES (1, 1, '1.0', :ARQUIVO)");
        insere.Params.Add("ARQUIVO", TFieldType::ftBlob).LoadFromFile(korva::CaminhoLocal(origem));
        const auto inicio = std::chrono::steady_clock::now();
        insere.ExecSQL();
        const std::chrono::duration<double> tempo = std::chrono::steady_clock::now() - inicio;
        std::printf("blob of %lld MB written in %.2f s\n", static_cast<long long>(megabytes),
                    tempo.count());
    }

    const QString destino = cache + "/korva-blob-lido.bin";
    const QByteArray esperado = Resumo(origem);
    long picoNosso = 0, picoReferencia = 0;
    // Each run in a child process of its own, its file checked against the source.
    auto lado = [&](const QString &modo, long &pico) {
        return [&, modo] {
            QFile::remove(destino);
            const Medida medida = RodaFilho(modo, banco.local(), destino);
            pico = std::max(pico, medida.picoKb);
            if (Resumo(destino) != esperado) {
                std::fprintf(stderr, "%s wrote other bytes\n", qPrintable(modo));
                return -1.0;
            }
            return medida.segundos;
        };
    };
    const std::vector<korva::bench::Lado> lados{
        {"client dataset", lado("--cds", picoNosso)},
        {"Firebird client loop, 64 KB segments", lado("--cliente", picoReferencia)}};
    std::printf("%lld MB blob to a file, connection included in both; load before: %s\n",
                static_cast<long long>(megabytes), qPrintable(korva::bench::Carga()));
    const auto tempos = korva::bench::Intercala(5, lados);
    QFile::remove(destino);
    if (!tempos)
        return 1;
    const std::vector<double> razoes = korva::bench::ImprimeRazoes(lados, *tempos);
    std::printf("load after: %s\n", qPrintable(korva::bench::Carga()));
    std::printf("peak memory: client dataset %.1f MB (goal < 64 MB), client loop %.1f MB\n",
                picoNosso / 1024.0, picoReferencia / 1024.0);
    std::printf("median ratio client dataset / client loop: %.2f (goal <= 1.2: %s)\n",
                razoes.front(), razoes.front() <= 1.2 ? "met" : "MISSED");
    return 0;
}
