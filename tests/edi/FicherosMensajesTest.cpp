// The hand-written message files the EDI tests read are what outside readers
// take them for: the EDIFACT interchange and its messages, the X12 loops of
// the purchase order, well-formed XML read without the network.
#include <support/ImprimirQString.h>
#include <support/Programas.h>

#include <QFile>
#include <gtest/gtest.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Nombre is appended right after the closing slash, so callers pass a bare file name.
QString FicheroMensajes(const QString &Nombre)
{
    return SourceDir() + QStringLiteral("/tests/edi/datos/mensajes/") + Nombre;
}

TEST(FicherosMensajesEDI, OutsideReadersReadThemAsTheTestsDo)
{
    // The ASSERTs end the test here, so a missing tool is reported as such and not as a wrong
    // reading further down.
    ASSERT_TRUE(ProgramaInstalado(QStringLiteral("/usr/bin/perl")));
    for (const char *modulo : {"/usr/share/perl5/Business/Edifact/Interchange.pm", "/usr/share/perl5/X12/Parser.pm"})
        ASSERT_TRUE(QFile::exists(QString::fromUtf8(modulo)))
            << modulo << " is missing: scripts/install-deps installs it";
    // One type is printed per message, joined by blanks, so two DELFOR mean the interchange splits
    // into two messages.
    EXPECT_EQ(CodigoYSalida(QStringLiteral("perl"),
                            {QStringLiteral("-MBusiness::Edifact::Interchange"), QStringLiteral("-e"),
                             QStringLiteral("$i = Business::Edifact::Interchange->new; $i->parse_file($ARGV[0]); "
                                            "print join(' ', map { $_->type() } @{$i->messages()});"),
                             FicheroMensajes(QStringLiteral("delfor.edi"))}),
              std::make_pair(0, QStringLiteral("DELFOR DELFOR")));
    // 850.cf tells the parser which segments open a loop. Each loop name is printed with a blank
    // after it, hence the trailing blank expected. The three PO1 are three positions, of which the
    // X12 import test stores two, as one has no code.
    EXPECT_EQ(
        CodigoYSalida(QStringLiteral("perl"),
                      {QStringLiteral("-MX12::Parser"), QStringLiteral("-e"),
                       QStringLiteral("$p = X12::Parser->new; $p->parsefile(file => $ARGV[0], conf => $ARGV[1]); "
                                      "while (my $l = $p->get_next_loop) { print \"$l \"; }"),
                       FicheroMensajes(QStringLiteral("x12-850.x12")), FicheroMensajes(QStringLiteral("850.cf"))}),
        std::make_pair(0, QStringLiteral("ISA GS ST PO1 PO1 PO1 CTT SE GE IEA ")));
    // With --noout xmllint does not print the parsed document, so a well-formed file gives code 0
    // and empty output.
    for (const char *xml : {"delfor.xml", "delfor-atributos.xml"})
        EXPECT_EQ(CodigoYSalida(QStringLiteral("xmllint"), {QStringLiteral("--nonet"), QStringLiteral("--noout"),
                                                            FicheroMensajes(QString::fromUtf8(xml))}),
                  std::make_pair(0, QString()))
            << xml;
}

} // namespace
