#include "ChaveEAD.h"

#include "OpenSsl.h"

#include <QByteArray>
#include <QFile>

#include <openssl/crypto.h>
#include <openssl/pem.h>

#include <optional>
#include <utility>

namespace korvalib {

namespace {

// The library's own signing key: a 1024-bit RSA key in the traditional encrypted PEM form
// (DES-EDE3-CBC), lines ended by CR LF, none after the end marker. Its public half ships beside
// the library as KorvaLib-EAD-publica.pem.
constexpr char kChavePropria[] =
    "-----BEGIN RSA PRIVATE KEY----- \r\n"
    "Proc-Type: 4,ENCRYPTED\r\n"
    "DEK-Info: DES-EDE3-CBC,A37A0272369B06B5\r\n"
    "\r\n"
    "Nzy0SAdkfWdD3SvtPlRD5I0xOdqMcjj1JQEcB/BxD9go9D2Dn2SP7CrmaCqlOF4w\r\n"
    "PmNl26agewLBxAuPG9XNuhErWsTmhaRmFOHbUfh/HHxk9YYWJdW+kMzlfPT5nL5m\r\n"
    "MTuOcHfBVCNAJBZ5qii3Stpav5XGM7/4hPCcQbotGFeXM4Y2uP8u3D/7y4Rc71pu\r\n"
    "AbJfu9wpBgz5gzxyVfTO//Ag1Nz8R6b5W3l78jmo9DjQzGoJcnLyeHMmkD44cqNR\r\n"
    "46LJ3BKJ/C7z31pIvn1ohRWzWwO2YVsDMrYtGmmdyDAQMLIaDwTD2qw48bMiMTo5\r\n"
    "jbOQgTmhqvFqB8nuATd/unPPZYO34qByIlZvPpYOnJ1eHFphuXzM8k716W6Doq3q\r\n"
    "5H7crvOp/cz8lYOTszxNhdHZsT+yRvt3plmMbBzrauNrB2Z28rGUYAzfI6S76n0q\r\n"
    "TJgDPee2VIOpkf/GxjPW31WPpk/+tE8VZVqmvrlhdi0EHQHYAxIJKTU2gNSn8Od0\r\n"
    "+x6K6twAVUSalsNPHfpJoyZwrIwEFx92AUUghjWG/voG+3abrBJLvXt7uQwQRzY8\r\n"
    "xxBUMDq+eM/xC+cfZtERxCuIlxIoT5oFqt2jK/F7DMcXMW94XNAMsNPpEhXqiOc0\r\n"
    "S6qhwA+dtB7N4zKuSeIkt/icqOaR+yrzG9jKB8fvyntp842Jo/svvEcMxCp4NCXO\r\n"
    "tWb2UA72ezkJeDNGKDjdskas23DWPlQVcNnCLpogquBfBzYxLCikyE9OemG9dbrX\r\n"
    "sx4SmZYNoHUdaHnhpfs3s7l1z3kvjVcC0WcgzZJ7hGv63kHAPIYzTw==\r\n"
    "-----END RSA PRIVATE KEY-----";

static_assert(sizeof kChavePropria - 1 == 980);

constexpr char kSenhaPropria[] = "QUAvE8zbqFQBnB@";

// A copy of the pass phrase, wiped when it goes.
class Senha {
public:
    explicit Senha(QByteArray texto) : bytes(std::move(texto)) {}
    ~Senha() { OPENSSL_cleanse(bytes.data(), std::size_t(bytes.size())); }
    Senha(const Senha &) = delete;
    Senha &operator=(const Senha &) = delete;

    // NUL-terminated, as OpenSSL reads it.
    char *texto() { return bytes.data(); }

private:
    QByteArray bytes;
};

// The PEM text of the key: the file of the setting, else the library's own key. Nothing when
// the file cannot be read.
std::optional<QByteArray> textoDaChave() {
    const QString arquivo = qEnvironmentVariable("KORVA_EAD_CHAVE");
    if (arquivo.isEmpty())
        return QByteArray::fromRawData(kChavePropria, sizeof kChavePropria - 1);
    QFile pem(arquivo);
    if (!pem.open(QIODevice::ReadOnly))
        return std::nullopt;
    return pem.readAll();
}

} // namespace

ChaveOpenSsl CarregaChaveEAD() {
    const std::optional<QByteArray> pem = textoDaChave();
    if (!pem)
        return nullptr;
    Senha senha(qEnvironmentVariableIsEmpty("KORVA_EAD_SENHA") ? QByteArray(kSenhaPropria)
                                                               : qgetenv("KORVA_EAD_SENHA"));
    const Bio memoria(BIO_new_mem_buf(pem->constData(), int(pem->size())));
    if (!memoria)
        return nullptr;
    return ChaveOpenSsl(PEM_read_bio_PrivateKey(memoria.get(), nullptr, nullptr, senha.texto()));
}

} // namespace korvalib
