#include "platform/smtp/MensagemEmail.h"

#include "tests/support/LeitorMime.h"

#include <QStringDecoder>

#include <gtest/gtest.h>

using namespace korva;
using namespace korva::teste;

namespace {

QByteArray CabecalhoAssunto(const QString &assunto) {
    MensagemEmail m;
    m.remetente = QStringLiteral("remetente@korva.example");
    m.destinatarios = {QStringLiteral("destino@korva.example")};
    m.assunto = assunto;
    for (const QByteArray &cabecalho : CabecalhosEmail(m, QDateTime::currentDateTime()))
        if (cabecalho.startsWith("Subject: "))
            return cabecalho.mid(9);
    return {};
}

QString Utf16(std::initializer_list<char16_t> unidades) {
    QString texto;
    for (char16_t u : unidades)
        texto += QChar(u);
    return texto;
}

} // namespace

// A surrogate pair is one character: no encoded word ends between its halves, and a lone half,
// which UTF-8 cannot hold, reads as U+FFFD, the pair after it intact.
TEST(MensagemEmail, AssuntoNuncaPartePares) {
    const QString sorriso = QString::fromUtf8("\xF0\x9F\x98\x81");
    const QString troca(QChar::ReplacementCharacter);
    const QString longo(44, QChar(u'x')); // a word holds 45 bytes of UTF-8
    struct Caso {
        const char *nome;
        QString assunto, lido;
    };
    const Caso casos[] = {
        {"metade alta solta antes de um par", Utf16({0xD83D}) + sorriso, troca + sorriso},
        {"metade baixa solta antes de um par", Utf16({0xDE01}) + sorriso, troca + sorriso},
        {"metade alta no fim", QStringLiteral("Erro ") + Utf16({0xD83D}),
         QStringLiteral("Erro ") + troca},
        {"duas metades altas e um par", Utf16({0xD83D, 0xD83D}) + sorriso + QStringLiteral("!"),
         troca + troca + sorriso + QStringLiteral("!")},
        {"par na divisa de duas palavras", longo + sorriso + sorriso, longo + sorriso + sorriso},
        {"metade solta na divisa", longo + Utf16({0xD83D}) + sorriso, longo + troca + sorriso},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        const QByteArray valor = CabecalhoAssunto(c.assunto);
        EXPECT_EQ(DecodificaCabecalho(valor), c.lido);
        for (const QByteArray &linha : valor.split('\n')) {
            const QByteArray palavra = linha.trimmed();
            ASSERT_TRUE(palavra.startsWith("=?UTF-8?B?") && palavra.endsWith("?="))
                << palavra.data();
            EXPECT_LE(palavra.size(), 75);
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString lida = utf8(QByteArray::fromBase64(palavra.mid(10, palavra.size() - 12)));
            EXPECT_FALSE(utf8.hasError()) << "palavra com UTF-8 partido: " << palavra.data();
            EXPECT_FALSE(lida.contains(QChar(u'?')));
        }
    }
}
