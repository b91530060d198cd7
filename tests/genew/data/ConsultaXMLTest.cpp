#include <genew/data/ConsultaXML.h>
#include <support/TempFolder.h>
#include <support/ImprimirQString.h>

#include <gtest/gtest.h>

using namespace qvn;

namespace {

QString Valor(const QString &xml, const QString &etiqueta, const QString &atributo, const QString &campo = QString(),
              const QString &matchAtributo = QString(), int registro = 0)
{
    return GetValorAtributoXML(QString(), xml, etiqueta, atributo, campo, matchAtributo, registro);
}

const QString kPedidos = QStringLiteral(R"(<?xml version="1.0"?>
<Root version="2">
  <Items>
    <Item cod="1" tipo="x"><Nombre>Uno</Nombre><Precio>1</Precio></Item>
    <Item cod="2" tipo="y"><Nombre>Dos</Nombre><Precio>2</Precio></Item>
    <Item cod="2" tipo="x"><Nombre tipo="n">Tres</Nombre><Precio>3</Precio></Item>
  </Items>
</Root>)");

} // namespace

TEST(ConsultaXML, ValueOfALeafPath)
{
    const QString xml = "<Messages><Version Ds_Version=\"0.0\"><Message><ErrorMsg><Ds_ErrorCode>0190</Ds_ErrorCode>"
                        "</ErrorMsg></Message></Version></Messages>";
    EXPECT_EQ(Valor(xml, "Messages.Version.Message.ErrorMsg.Ds_ErrorCode", "Texto"), "0190");
    EXPECT_EQ(Valor(xml, "Messages.Version.Message.ErrorMsg.Ds_ErrorCode", "ds_version"), "0.0");
    EXPECT_EQ(Valor(xml, "Messages.Version.Message.ErrorMsg.Ds_Otro", "Texto"), "");
}

TEST(ConsultaXML, AncestorAttributesInnermostFirst)
{
    EXPECT_EQ(Valor(kPedidos, "Root.Items.Item.Nombre", "cod"), "1");
    EXPECT_EQ(Valor(kPedidos, "Root.Items.Item.Nombre", "version"), "2");
    // The first occurrence's innermost "tipo" is its Item's; the third Nombre carries its own.
    EXPECT_EQ(Valor(kPedidos, "Root.Items.Item.Nombre", "tipo"), "x");
    EXPECT_EQ(Valor(kPedidos, "Root.Items", "tipo", "Item.Nombre", "", 3), "n");
}

TEST(ConsultaXML, ContainerChildrenAreRecords)
{
    EXPECT_EQ(Valor(kPedidos, "Root.Items", "Texto", "Item.Nombre", "", 2), "Dos");
    EXPECT_EQ(Valor(kPedidos, "Root.Items", "Texto", "Item.Precio", "", 3), "3");
    EXPECT_EQ(Valor(kPedidos, "Root.Items", "Texto", "Item.Precio", "", 4), "");
    // Both parts must be in the record and in the field.
    EXPECT_EQ(Valor(kPedidos, "Root.Items", "Texto", "Item.Precio", "cod=2|tipo=x"), "3");
    EXPECT_EQ(Valor(kPedidos, "Root.Items", "Texto", "Item.Precio", "cod=2"), "2");
    EXPECT_EQ(Valor(kPedidos, "Root.Items", "Texto", "Item.Precio", "cod=3"), "");
    // A field name without a record selector selects nothing.
    EXPECT_EQ(Valor(kPedidos, "Root.Items", "Texto", "Item.Precio"), "");
}

TEST(ConsultaXML, ExactFlattening)
{
    const QString xml = "<R a=\"1\">\n  <L n=\"x\">uno</L>\n  <L n=\"y\">dos</L>\n  <E k=\"v\"/>\n  <V>  </V>\n</R>";
    QString SA, SC, SL;
    // Every occurrence of a leaf path falls into one record.
    EXPECT_EQ(GetAtributosEtiquetaXML(QString(), xml, "R.L", SA, SC, SL),
              "n=x\u00ffa=1\u00ffTexto=uno\u00ff\u00fen=y\u00ffa=1\u00ffTexto=dos\u00ff\u00fe\r\n");
    EXPECT_EQ(SA, "\u00ff");
    EXPECT_EQ(SC, "\u00fe");
    EXPECT_EQ(SL, "\u00fd");
    // A container path gives one record per child with content; a childless
    // element with attributes joins the record before it, a whitespace-only one is gone.
    EXPECT_EQ(GetAtributosEtiquetaXML(QString(), xml, "R", SA, SC, SL),
              "L:n=x\u00ffa=1\u00ffTexto=uno\u00ff\u00fe\r\n"
              "L:n=y\u00ffa=1\u00ffTexto=dos\u00ff\u00feE:a=1\u00ffk=v\u00ff\u00fe\r\n");
    EXPECT_EQ(GetAtributosEtiquetaXML(QString(), xml, "R.Z", SA, SC, SL), "");
}

TEST(ConsultaXML, SeparatorsAvoidTheDocumentsCharacters)
{
    QString SA, SC, SL;
    // A character written as a reference counts as well: it is in the values.
    const QString xml = "<a v=\"\u00ff\u00fd\">b\u00fec&#252;</a>";
    GetAtributosEtiquetaXML(QString(), xml, "a", SA, SC, SL);
    EXPECT_EQ(SA, "\u00fb");
    EXPECT_EQ(SC, "\u00fa");
    EXPECT_EQ(SL, "\u00f9");
    EXPECT_EQ(Valor(xml, "a", "v"), "\u00ff\u00fd");
}

TEST(ConsultaXML, CDataLinesComeBackWithCRLF)
{
    const QString xml = "<Doc><Nota><![CDATA[primera\nsegunda]]></Nota></Doc>";
    EXPECT_EQ(Valor(xml, "Doc.Nota", "CData"), "primera\r\nsegunda");
}

TEST(ConsultaXML, QualifiedNamesAndNamespaceDeclarations)
{
    const QString xml = R"(<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/">
  <soap:Body><m:Resp xmlns:m="urn:pagos" estado="ok"><m:Codigo>5</m:Codigo></m:Resp></soap:Body>
</soap:Envelope>)";
    const QString ruta = "soap:Envelope.soap:Body.m:Resp.m:Codigo";
    EXPECT_EQ(Valor(xml, ruta, "Texto"), "5");
    EXPECT_EQ(Valor(xml, ruta, "xmlns:m"), "urn:pagos");
    EXPECT_EQ(Valor(xml, ruta, "estado"), "ok");
    EXPECT_EQ(Valor(xml, ruta, "xmlns:soap"), "http://schemas.xmlsoap.org/soap/envelope/");

    // Declarations are attributes in the order written.
    QString SA, SC, SL;
    EXPECT_EQ(GetAtributosEtiquetaXML(QString(), "<p:a xmlns:p=\"u\" p:x=\"1\" xmlns=\"d\">t</p:a>", "p:a", SA, SC, SL),
              "xmlns:p=u\u00ffp:x=1\u00ffxmlns=d\u00ffTexto=t\u00ff\u00fe\r\n");
}

TEST(ConsultaXML, FileInItsDeclaredEncoding)
{
    test::TempFolder carpeta;
    const QString ruta =
        carpeta.Write("respuesta.xml", QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><R><Pa\xeds>Espa\xf1"
                                                  "a</Pa\xeds></R>"));
    EXPECT_EQ(GetValorAtributoXML(ruta, "ignorado", "R.País", "Texto", "", "", 0), "España");
    EXPECT_THROW(GetValorAtributoXML(carpeta.File("no-existe.xml"), "", "R", "Texto", "", "", 0), EXMLError);
}

TEST(ConsultaXML, ExternalEntitiesAreNeverFetched)
{
    test::TempFolder carpeta;
    const QString secreto = carpeta.Write("secreto.txt", "SECRETO");
    const QString xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE R [\n<!ENTITY ext SYSTEM \"file://" + secreto +
                        "\">\n<!ENTITY int \"interna\">\n]>\n<R><A>antes &ext; &int; despues</A></R>";
    const QString valor = Valor(xml, "R.A", "Texto");
    EXPECT_FALSE(valor.contains("SECRETO"));
    EXPECT_TRUE(valor.startsWith("antes")) << valor.toStdString();
    EXPECT_TRUE(valor.contains("interna")) << valor.toStdString();
}

TEST(ConsultaXML, ParseErrorsReachTheCaller)
{
    EXPECT_THROW(Valor("<R><A>sin cerrar</R>", "R.A", "Texto"), EXMLError);
    EXPECT_THROW(Valor("", "R.A", "Texto"), EXMLError);
}

TEST(ConsultaXML, ContieneTodos)
{
    EXPECT_TRUE(ContieneTodos("cod=2 tipo=x", ""));
    EXPECT_TRUE(ContieneTodos("cod=2 tipo=x", "tipo=x|cod=2"));
    EXPECT_FALSE(ContieneTodos("cod=2 tipo=x", "tipo=x|cod=3"));
    EXPECT_FALSE(ContieneTodos("cod=2 tipo=x", "TIPO=x"));
}

namespace {

QString Anidado(int niveles, const QString &nombre)
{
    return nombre.repeated(niveles).replace(nombre, "<" + nombre + ">") + "v" +
           nombre.repeated(niveles).replace(nombre, "</" + nombre + ">");
}

} // namespace

TEST(ConsultaXML, NestingUpToTheLimitAnswersBeyondItIsRefused)
{
    // At the limit the lookup answers; the path is every level's name.
    QStringList ruta;
    for (int i = 0; i < kNivelesMaximosXML; ++i)
        ruta << "e";
    EXPECT_EQ(Valor(Anidado(kNivelesMaximosXML, "e"), ruta.join(u'.'), "Texto"), "v");

    // One level more, or far more, is refused with a message naming the limit.
    for (const int niveles : {kNivelesMaximosXML + 1, 20000}) {
        try {
            Valor(Anidado(niveles, "e"), "e", "Texto");
            ADD_FAILURE() << niveles << " levels were accepted";
        } catch (const EXMLError &error) {
            EXPECT_TRUE(QString::fromStdString(error.what()).contains(QString::number(kNivelesMaximosXML)))
                << error.what();
        }
    }
}

TEST(ConsultaXML, NestedElementsOfTheFirstNameRepeatTheirRecords)
{
    // Each element named as the path's first part is walked on its own, the
    // inner one again inside the outer one: its lines come twice.
    QString SA, SC, SL;
    EXPECT_EQ(GetAtributosEtiquetaXML(QString(), "<a k=\"1\"><b><a k=\"2\">x</a></b></a>", "a.b.a", SA, SC, SL),
              "k=2\u00ffk=1\u00ffTexto=x\u00ff\u00fek=2\u00ffk=1\u00ffTexto=x\u00ff\u00fe\r\n");
}
