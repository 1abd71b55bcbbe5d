#include "platform/ExtracaoContinua.h"

#include "platform/EspacoLivre.h"
#include "platform/RegrasEntrada.h"
#include "platform/Sha256.h"

#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korva {

namespace {

constexpr std::uint32_t kCabecalhoLocal = 0x04034b50;
constexpr std::uint32_t kCabecalhoCentral = 0x02014b50;
constexpr std::uint32_t kFimDiretorio = 0x06054b50;
constexpr std::uint32_t kLocalizadorZip64 = 0x07064b50;
constexpr std::uint32_t kDescritor = 0x08074b50;
constexpr std::size_t kTamanhoLocal = 30;
constexpr std::size_t kTamanhoCentral = 46;
constexpr std::size_t kTamanhoFim = 22;
constexpr std::uint16_t kCriptografada = 0x0001 | 0x0040;
constexpr std::uint16_t kComDescritor = 0x0008;
constexpr std::uint16_t kArmazenado = 0;
constexpr std::uint16_t kDeflate = 8;
constexpr std::uint32_t kMaximo32 = 0xffffffffu;
// The central directory and its end record are kept in memory until the end.
constexpr std::size_t kMaximoDiretorio = std::size_t(16) << 20;
constexpr std::size_t kBlocoInflado = std::size_t(256) << 10;
// The mode most extracted files get (a file without Unix mode in the archive gets it too).
constexpr mode_t kModoComum = 0644;
// Received bytes are gathered into blocks of this size before the extracting thread gets
// them, so that it wakes once a block and not once a piece; the blocks are used again.
constexpr std::size_t kBloco = std::size_t(1) << 20;
// Blocks waiting for the extracting thread; beyond this the receiver extracts them itself.
constexpr std::size_t kMaximoNaFila = 8;
// The nice value of the extracting thread: the lowest priority an unprivileged thread can
// take, so that the receiving thread and the database server get the processor first. (A
// thread that runs only on idle processor time, SCHED_IDLE, served the receiver better but
// held a database server on the same machine up longer.)
constexpr int kPrioridadeExtrator = 19;
// Bytes extracted at a time, whichever thread extracts them.
constexpr std::size_t kFatia = std::size_t(64) << 10;

std::uint16_t Le16(const unsigned char *p) {
    return std::uint16_t(p[0] | p[1] << 8);
}

std::uint32_t Le32(const unsigned char *p) {
    return std::uint32_t(Le16(p)) | std::uint32_t(Le16(p + 2)) << 16;
}

// Whether extra fields hold one that would change what the entry means to the complete
// extraction (ZIP64 sizes, a Unicode path in place of the name), or are malformed.
bool ExtraDuvidoso(const unsigned char *p, std::size_t tamanho) {
    while (tamanho >= 4) {
        const std::uint16_t id = Le16(p);
        const std::size_t campo = 4 + Le16(p + 2);
        if (id == 0x0001 || id == 0x7075 || campo > tamanho)
            return true;
        p += campo;
        tamanho -= campo;
    }
    return tamanho != 0;
}

// Something the reader does not follow or a mismatch: it gives up.
struct Desiste {};

// One entry as it arrived.
struct Vista {
    std::uint64_t posicao = 0; // of its local header
    QByteArray nomeBruto;
    std::uint32_t dataHora = 0; // DOS time (low half) and date, as its local header gives them
    std::uint16_t metodo = 0;
    std::uint32_t crc = 0;         // of the data produced
    std::uint64_t comprimidos = 0; // bytes of its data in the archive
    std::uint64_t tamanho = 0;     // bytes produced
    QByteArray temporario;         // its hidden file, when it is chosen
    QByteArray nome;               // the encoded last name
    QString sha256;                // of what its file was given, when it is chosen
};

} // namespace

struct ExtracaoContinua::Estado {
    enum class Fase { Cabecalho, Dados, Salto, Descritor, Diretorio, Desistiu, Concluida };

    QByteArray pasta;
    QString mascara;
    Compactador::NomeRecusado recusado;
    int diretorioFd = -1;
    std::optional<std::uint64_t> livre;
    Fase fase = Fase::Cabecalho;

    std::uint64_t posicao = 0;  // of the next archive byte to take
    std::uint64_t ocupados = 0; // disk taken by the finished temporary files
    std::vector<Vista> vistas;
    std::vector<unsigned char> pendente; // a header or descriptor being gathered

    // The entry whose data arrive.
    std::uint16_t flags = 0;
    std::optional<std::uint32_t> crcDeclarado;
    std::optional<std::uint64_t> comprimidosDeclarados, tamanhoDeclarado;
    std::uint64_t alimentados = 0; // data bytes taken so far
    std::uint64_t salto = 0;       // data bytes left to pass over
    int saida = -1;
    inflate_state inflador;
    std::vector<unsigned char> inflados;
    std::array<unsigned char, 8> cauda{}; // the last bytes given to the inflater
    std::size_t naCauda = 0;

    QByteArray diretorio; // the central directory and its end record
    std::uint64_t inicioDiretorio = 0;

    Sha256Continuo resumoEntrada;  // of the chosen entry being written
    Sha256Continuo resumoRecebido; // of every byte of the archive
    std::optional<QString> sha256Recebido;
    QHash<QString, ConteudoExtraido> extraidos;

    // The block the receiver fills; full blocks go to the extracting thread, which gives
    // them back empty. That thread runs on spare processor time only (the download is what
    // the install waits for); when it has fallen behind by the whole queue, the receiver
    // extracts the oldest block itself. Blocks are extracted in their order, a slice at a
    // time under `vez`, whichever thread does it.
    std::vector<unsigned char> recebendo;
    std::mutex mutex;
    std::condition_variable mudou;
    std::deque<std::vector<unsigned char>> fila;
    std::vector<std::vector<unsigned char>> vazios;
    bool fimDaFila = false;
    std::atomic<bool> desistiu{false};
    std::mutex vez;
    std::size_t tomadosDaFrente = 0; // bytes of the oldest block extracted so far, under `vez`
    std::thread extrator;

    ~Estado() {
        terminaFila();
        descartaTemporarios();
        if (diretorioFd >= 0)
            ::close(diretorioFd);
    }

    void recebe(const char *dados, std::size_t tamanho) {
        while (tamanho > 0 && !desistiu) {
            if (recebendo.capacity() == 0)
                recebendo.reserve(kBloco);
            const std::size_t cabe = std::min(tamanho, kBloco - recebendo.size());
            recebendo.insert(recebendo.end(), dados, dados + cabe);
            dados += cabe;
            tamanho -= cabe;
            if (recebendo.size() == kBloco)
                entrega();
        }
    }

    // Hands the block being filled to the extracting thread and takes an empty one.
    void entrega() {
        std::unique_lock trava(mutex);
        while (fila.size() >= kMaximoNaFila && !desistiu) {
            trava.unlock();
            extraiProximo();
            trava.lock();
        }
        if (desistiu)
            return;
        fila.push_back(std::move(recebendo));
        recebendo.clear();
        if (!vazios.empty()) {
            recebendo = std::move(vazios.back());
            vazios.pop_back();
        }
        trava.unlock();
        mudou.notify_all();
    }

    // The extracting thread: the least priority a thread can take for itself, then the
    // blocks in order until the end of the queue.
    void extrai() {
        ::pthread_setname_np(::pthread_self(), "korva-extrai");
        ::setpriority(PRIO_PROCESS, ::gettid(), kPrioridadeExtrator); // a hint only
        for (;;) {
            {
                std::unique_lock trava(mutex);
                mudou.wait(trava, [&] { return fimDaFila || !fila.empty(); });
                if (fila.empty())
                    return;
            }
            extraiProximo();
        }
    }

    // Extracts the next slice of the oldest block waiting, if any, and gives the block back
    // once it is all taken; after giving up it only empties the queue. A thread that is
    // stopped in a slice holds the others up for that slice only.
    void extraiProximo() {
        const std::lock_guard naVez(vez);
        std::vector<unsigned char> *bloco = nullptr;
        {
            const std::lock_guard trava(mutex);
            if (fila.empty())
                return;
            bloco = &fila.front(); // only the holder of `vez` takes it from the queue
        }
        const unsigned char *fatia = bloco->data() + tomadosDaFrente;
        const std::size_t tamanho = std::min(kFatia, bloco->size() - tomadosDaFrente);
        if (!desistiu)
            resumoRecebido.acrescenta(fatia, tamanho);
        try {
            processa(fatia, tamanho);
        } catch (const Desiste &) {
            desiste();
        }
        tomadosDaFrente += tamanho;
        if (tomadosDaFrente < bloco->size())
            return;
        tomadosDaFrente = 0;
        const std::lock_guard trava(mutex);
        fila.front().clear();
        vazios.push_back(std::move(fila.front()));
        fila.pop_front();
    }

    // Every piece received has been extracted (the caller, who would only wait, takes the
    // blocks still queued itself) and the extracting thread has ended.
    void terminaFila() {
        if (!recebendo.empty() && !desistiu)
            entrega();
        for (;;) {
            {
                const std::lock_guard trava(mutex);
                if (fila.empty()) {
                    fimDaFila = true;
                    break;
                }
            }
            extraiProximo();
        }
        mudou.notify_all();
        if (extrator.joinable())
            extrator.join();
    }

    void descartaTemporarios() {
        fechaSaida();
        for (Vista &v : vistas)
            if (!v.temporario.isEmpty()) {
                ::unlinkat(diretorioFd, v.temporario.constData(), 0);
                v.temporario.clear();
            }
    }

    void fechaSaida() {
        if (saida >= 0)
            ::close(saida);
        saida = -1;
    }

    void desiste() {
        descartaTemporarios();
        extraidos.clear();
        desistiu = true;
        fase = Fase::Desistiu;
        pendente = {};
        diretorio = {};
    }

    void toma(const unsigned char *&p, std::size_t &n, std::size_t quantos) {
        p += quantos;
        n -= quantos;
        posicao += quantos;
    }

    // Takes bytes from the input until the header being gathered holds `total` bytes.
    bool junta(const unsigned char *&p, std::size_t &n, std::size_t total) {
        if (pendente.size() < total) {
            const std::size_t falta = std::min(n, total - pendente.size());
            pendente.insert(pendente.end(), p, p + falta);
            toma(p, n, falta);
        }
        return pendente.size() >= total;
    }

    void processa(const unsigned char *p, std::size_t n) {
        while (n > 0 && fase != Fase::Desistiu && fase != Fase::Concluida)
            avanca(p, n);
    }

    void avanca(const unsigned char *&p, std::size_t &n) {
        switch (fase) {
        case Fase::Cabecalho:
            return cabecalho(p, n);
        case Fase::Dados:
            return dados(p, n);
        case Fase::Salto: {
            const auto passa = std::size_t(std::min<std::uint64_t>(n, salto));
            toma(p, n, passa);
            salto -= passa;
            if (salto == 0)
                fimDaEntrada();
            return;
        }
        case Fase::Descritor:
            return descritor(p, n);
        case Fase::Diretorio:
            if (std::size_t(diretorio.size()) + n > kMaximoDiretorio)
                throw Desiste{};
            diretorio.append(reinterpret_cast<const char *>(p), qsizetype(n));
            toma(p, n, n);
            return;
        case Fase::Desistiu:
        case Fase::Concluida:
            toma(p, n, n);
            return;
        }
    }

    void cabecalho(const unsigned char *&p, std::size_t &n) {
        if (!junta(p, n, 4))
            return;
        const std::uint32_t assinatura = Le32(pendente.data());
        if (assinatura == kCabecalhoCentral) {
            inicioDiretorio = posicao - 4;
            diretorio.append(reinterpret_cast<const char *>(pendente.data()), 4);
            pendente.clear();
            fase = Fase::Diretorio;
            return;
        }
        if (assinatura != kCabecalhoLocal)
            throw Desiste{};
        if (!junta(p, n, kTamanhoLocal))
            return;
        const std::size_t tamanhoNome = Le16(pendente.data() + 26);
        const std::size_t tamanhoExtra = Le16(pendente.data() + 28);
        const std::size_t tamanhoCabecalho = kTamanhoLocal + tamanhoNome + tamanhoExtra;
        if (!junta(p, n, tamanhoCabecalho))
            return;
        const unsigned char *c = pendente.data();
        flags = Le16(c + 6);
        const std::uint16_t metodo = Le16(c + 8);
        if ((flags & kCriptografada) || (metodo != kArmazenado && metodo != kDeflate) ||
            ((flags & kComDescritor) && metodo == kArmazenado) ||
            ExtraDuvidoso(c + kTamanhoLocal + tamanhoNome, tamanhoExtra))
            throw Desiste{};
        crcDeclarado.reset();
        comprimidosDeclarados.reset();
        tamanhoDeclarado.reset();
        if (!(flags & kComDescritor)) {
            crcDeclarado = Le32(c + 14);
            comprimidosDeclarados = Le32(c + 18);
            tamanhoDeclarado = Le32(c + 22);
            if (*comprimidosDeclarados == kMaximo32 || *tamanhoDeclarado == kMaximo32)
                throw Desiste{};
        }
        Vista &vista = vistas.emplace_back();
        vista.posicao = posicao - tamanhoCabecalho;
        vista.nomeBruto =
            QByteArray(reinterpret_cast<const char *>(c + kTamanhoLocal), qsizetype(tamanhoNome));
        vista.metodo = metodo;
        vista.dataHora = Le32(c + 10);
        pendente.clear();
        comeca(vista);
        alimentados = 0;
        naCauda = 0;
        if (metodo == kDeflate) {
            isal_inflate_init(&inflador);
            inflador.crc_flag = ISAL_GZIP_NO_HDR;
        }
        fase = Fase::Dados;
        if (metodo == kArmazenado && comprimidosDeclarados == 0u)
            fimDosDados();
    }

    // A chosen entry gets its hidden file; a name the complete extraction would refuse, or
    // could read otherwise, makes the reader give up.
    void comeca(Vista &vista) {
        auto decodificador = QStringDecoder(QStringDecoder::Utf8);
        const QString guardado = decodificador(vista.nomeBruto);
        if (decodificador.hasError() || guardado.contains(QChar(0)))
            throw Desiste{};
        const QString nome = UltimoNome(guardado);
        if (nome.isEmpty() || !CasaMascara(nome, mascara))
            return;
        if (nome == u"." || nome == u".." || (recusado && recusado(nome)))
            throw Desiste{};
        reserva(tamanhoDeclarado.value_or(0));
        vista.nome = QFile::encodeName(nome);
        for (int tentativa = 0; saida < 0; ++tentativa) {
            vista.temporario =
                ".korva-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
            saida = ::openat(diretorioFd, vista.temporario.constData(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (saida < 0 && (errno != EEXIST || tentativa == 8)) {
                vista.temporario.clear();
                throw Desiste{};
            }
        }
    }

    // Room for a file of this size beside the archive and the files before it, or the reader
    // gives up.
    void reserva(std::uint64_t tamanho) const {
        if (livre && ocupados + Ocupacao(tamanho) + posicao > *livre)
            throw Desiste{};
    }

    void grava(Vista &v, const unsigned char *bytes, std::size_t tamanho) {
        if (tamanhoDeclarado && tamanho > *tamanhoDeclarado - v.tamanho)
            throw Desiste{};
        v.tamanho += tamanho;
        if (saida < 0)
            return;
        reserva(v.tamanho);
        resumoEntrada.acrescenta(bytes, tamanho);
        while (tamanho > 0) {
            const ssize_t escritos = ::write(saida, bytes, tamanho);
            if (escritos < 0 && errno == EINTR)
                continue;
            if (escritos <= 0)
                throw Desiste{};
            bytes += escritos;
            tamanho -= std::size_t(escritos);
        }
    }

    void dados(const unsigned char *&p, std::size_t &n) {
        Vista &v = vistas.back();
        std::size_t oferta = std::min<std::size_t>(n, std::size_t(1) << 30);
        if (comprimidosDeclarados)
            oferta =
                std::size_t(std::min<std::uint64_t>(oferta, *comprimidosDeclarados - alimentados));
        if (v.metodo == kArmazenado) {
            v.crc = crc32_gzip_refl(v.crc, p, oferta);
            grava(v, p, oferta);
            toma(p, n, oferta);
            alimentados += oferta;
            if (alimentados == *comprimidosDeclarados)
                fimDosDados();
            return;
        }
        if (inflados.empty())
            inflados.resize(kBlocoInflado);
        inflador.next_in = const_cast<unsigned char *>(p);
        inflador.avail_in = std::uint32_t(oferta);
        do {
            const std::uint32_t antes = inflador.avail_in;
            inflador.next_out = inflados.data();
            inflador.avail_out = std::uint32_t(inflados.size());
            if (isal_inflate(&inflador) < 0)
                throw Desiste{};
            const std::size_t produzidos = inflados.size() - inflador.avail_out;
            if (produzidos == 0 && inflador.avail_in == antes && antes != 0)
                throw Desiste{}; // the inflater is stuck on damaged data
            grava(v, inflados.data(), produzidos);
        } while (inflador.block_state != ISAL_BLOCK_FINISH &&
                 (inflador.avail_in > 0 || inflador.avail_out == 0));
        const std::size_t usados = oferta - inflador.avail_in;
        guardaCauda(p, usados);
        toma(p, n, usados);
        alimentados += usados;
        if (inflador.block_state == ISAL_BLOCK_FINISH) {
            v.crc = inflador.crc;
            if (comprimidosDeclarados) {
                // Bytes of the declared data past the end of the stream are passed over.
                salto = *comprimidosDeclarados - alimentados;
                alimentados = *comprimidosDeclarados;
                fase = Fase::Salto;
                if (salto == 0)
                    fimDaEntrada();
                return;
            }
            // Whole bytes the inflater read ahead past the end of the stream belong to the
            // descriptor: they are taken again.
            const std::size_t adiante = std::size_t(std::max(inflador.read_in_length, 0) / 8);
            if (adiante > naCauda)
                throw Desiste{};
            alimentados -= adiante;
            posicao -= adiante;
            fimDosDados();
            const std::array<unsigned char, 8> devolvidos = cauda;
            processa(devolvidos.data() + naCauda - adiante, adiante);
            return;
        }
        if (comprimidosDeclarados && alimentados == *comprimidosDeclarados)
            throw Desiste{}; // the stream goes on past its declared size
    }

    void guardaCauda(const unsigned char *p, std::size_t usados) {
        const std::size_t novos = std::min(usados, cauda.size());
        const std::size_t mantidos = std::min(naCauda, cauda.size() - novos);
        std::memmove(cauda.data(), cauda.data() + naCauda - mantidos, mantidos);
        std::memcpy(cauda.data() + mantidos, p + usados - novos, novos);
        naCauda = mantidos + novos;
    }

    // The entry's data have all arrived; a descriptor may follow.
    void fimDosDados() {
        if (flags & kComDescritor)
            fase = Fase::Descritor;
        else
            fimDaEntrada();
    }

    void descritor(const unsigned char *&p, std::size_t &n) {
        if (!junta(p, n, 4))
            return;
        const std::size_t inicio = Le32(pendente.data()) == kDescritor ? 4 : 0;
        if (!junta(p, n, inicio + 12))
            return;
        const unsigned char *d = pendente.data() + inicio;
        crcDeclarado = Le32(d);
        comprimidosDeclarados = Le32(d + 4);
        tamanhoDeclarado = Le32(d + 8);
        pendente.clear();
        fimDaEntrada();
    }

    // The entry against what its header or descriptor declared; the next header follows.
    void fimDaEntrada() {
        Vista &v = vistas.back();
        v.comprimidos = alimentados;
        if ((v.metodo == kDeflate && inflador.block_state != ISAL_BLOCK_FINISH) ||
            v.crc != crcDeclarado || v.tamanho != tamanhoDeclarado ||
            v.comprimidos != comprimidosDeclarados)
            throw Desiste{};
        if (saida >= 0) {
            v.sha256 = resumoEntrada.conclui();
            // The usual mode and the local header's time now, while the archive still
            // arrives; the directory confirms the time, and a file of another mode gets it
            // before it is shown.
            const timespec tempos[2] = {
                {0, UTIME_NOW},
                {MomentoDos(std::uint16_t(v.dataHora >> 16), std::uint16_t(v.dataHora)), 0}};
            ::futimens(saida, tempos); // a nicety: the file is sound without it
            if (::fchmod(saida, kModoComum) != 0)
                throw Desiste{};
        }
        fechaSaida();
        ocupados += Ocupacao(v.tamanho);
        fase = Fase::Cabecalho;
    }

    // The central directory and its end record, against every entry seen; then the files are
    // put in place.
    void conclui() {
        if (fase != Fase::Diretorio)
            throw Desiste{};
        const auto *d = reinterpret_cast<const unsigned char *>(diretorio.constData());
        const std::size_t tamanho = std::size_t(diretorio.size());
        std::optional<std::size_t> fim;
        for (std::size_t i = tamanho >= kTamanhoFim ? tamanho - kTamanhoFim + 1 : 0;
             !fim && i-- > 0 && tamanho - i <= kTamanhoFim + 0xffff;)
            if (Le32(d + i) == kFimDiretorio && i + kTamanhoFim + Le16(d + i + 20) == tamanho)
                fim = i;
        if (!fim || (*fim >= 20 && Le32(d + *fim - 20) == kLocalizadorZip64))
            throw Desiste{};
        const unsigned char *e = d + *fim;
        if (Le16(e + 4) != 0 || Le16(e + 6) != 0 || Le16(e + 8) != Le16(e + 10) ||
            std::size_t(Le16(e + 10)) != vistas.size() || Le32(e + 12) != *fim ||
            Le32(e + 16) != inicioDiretorio)
            throw Desiste{};
        std::vector<mode_t> modos;
        std::size_t q = 0;
        for (const Vista &v : vistas) {
            if (q + kTamanhoCentral > *fim || Le32(d + q) != kCabecalhoCentral)
                throw Desiste{};
            const unsigned char *c = d + q;
            const std::size_t tamanhoNome = Le16(c + 28), tamanhoExtra = Le16(c + 30);
            const std::size_t registro =
                kTamanhoCentral + tamanhoNome + tamanhoExtra + Le16(c + 32);
            if (q + registro > *fim || (Le16(c + 8) & kCriptografada) || Le16(c + 10) != v.metodo ||
                Le32(c + 16) != v.crc || Le32(c + 20) != v.comprimidos ||
                Le32(c + 24) != v.tamanho || Le16(c + 34) != 0 || Le32(c + 42) != v.posicao ||
                Le32(c + 12) != v.dataHora ||
                QByteArray::fromRawData(reinterpret_cast<const char *>(c + kTamanhoCentral),
                                        qsizetype(tamanhoNome)) != v.nomeBruto ||
                ExtraDuvidoso(c + kTamanhoCentral + tamanhoNome, tamanhoExtra))
                throw Desiste{};
            mode_t permissoes = 0;
            switch (TipoPorAtributos(std::uint8_t(Le16(c + 4) >> 8), Le32(c + 38), permissoes)) {
            case TipoEntrada::Arquivo:
                break;
            case TipoEntrada::Pasta:
                permissoes = mode_t(-1);
                break;
            case TipoEntrada::Link:
            case TipoEntrada::Especial:
                if (!v.temporario.isEmpty())
                    throw Desiste{};
            }
            modos.push_back(permissoes);
            q += registro;
        }
        if (q != *fim)
            throw Desiste{};
        publica(modos);
    }

    // Renames every chosen file over its name, in archive order; of two entries with the
    // same name only the later one is kept.
    void publica(const std::vector<mode_t> &modos) {
        QHash<QByteArray, std::size_t> ultima;
        for (std::size_t i = 0; i < vistas.size(); ++i)
            if (!vistas[i].temporario.isEmpty() && modos[i] != mode_t(-1))
                ultima.insert(vistas[i].nome, i);
        for (std::size_t i = 0; i < vistas.size(); ++i) {
            Vista &v = vistas[i];
            if (v.temporario.isEmpty() || ultima.value(v.nome, vistas.size()) != i)
                continue;
            if (!ajustaModo(v.temporario, ModoExtraido(modos[i])) ||
                ::renameat(diretorioFd, v.temporario.constData(), diretorioFd,
                           v.nome.constData()) != 0)
                throw Desiste{};
            v.temporario.clear();
            extraidos.insert(QFile::decodeName(v.nome), {v.tamanho, v.sha256});
        }
        descartaTemporarios(); // folders and names given again later
        fase = Fase::Concluida;
    }

    // Gives a finished file of the folder another mode than the usual one, through its
    // descriptor (a name is never followed).
    bool ajustaModo(const QByteArray &temporario, mode_t modo) const {
        if (modo == kModoComum)
            return true;
        const int fd =
            ::openat(diretorioFd, temporario.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        const bool certo = fd >= 0 && ::fchmod(fd, modo) == 0;
        if (fd >= 0)
            ::close(fd);
        return certo;
    }
};

void ExtracaoContinua::RecusaNomes(Compactador::NomeRecusado recusado) {
    estado->recusado = std::move(recusado);
}

ExtracaoContinua::ExtracaoContinua(const CaminhoLocal &pastaBase, QString mascara,
                                   Compactador::MedidorEspaco medidor)
    : estado(std::make_unique<Estado>()) {
    estado->pasta = pastaBase.nativo();
    estado->mascara = std::move(mascara);
    estado->diretorioFd = ::open(estado->pasta.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (estado->diretorioFd < 0) {
        estado->desiste();
        return;
    }
    estado->livre = medidor ? medidor(pastaBase) : EspacoLivre(pastaBase);
    estado->extrator = std::thread([this] { estado->extrai(); });
}

ExtracaoContinua::~ExtracaoContinua() = default;

void ExtracaoContinua::Recebe(const char *dados, std::size_t tamanho) {
    estado->recebe(dados, tamanho);
}

std::optional<QString> ExtracaoContinua::Sha256Recebido() {
    estado->terminaFila();
    if (!estado->desistiu && !estado->sha256Recebido)
        estado->sha256Recebido = estado->resumoRecebido.conclui();
    return estado->desistiu ? std::nullopt : estado->sha256Recebido;
}

const QHash<QString, ExtracaoContinua::ConteudoExtraido> &ExtracaoContinua::Extraidos() const {
    return estado->extraidos;
}

bool ExtracaoContinua::Conclui() {
    estado->terminaFila();
    try {
        estado->conclui();
        return true;
    } catch (const Desiste &) {
        estado->desiste();
        return false;
    }
}

} // namespace korva
