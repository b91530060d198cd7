#include "ConsultaXML.h"

#include "Funciones.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <memory>
#include <vector>

namespace qvn {

namespace {

const QString kCRLF = QStringLiteral("\r\n");

// The few DOM node kinds the flattening tells apart; comments and processing
// instructions are kept as childless nodes so that they still make their
// parent a node with children.
enum class TipoNodo
{
    Elemento,
    Texto,
    CData,
    Otro
};

struct Nodo
{
    TipoNodo tipo = TipoNodo::Otro;
    QString nombre;
    QString valor;
    QList<std::pair<QString, QString>> atributos;
    std::vector<std::unique_ptr<Nodo>> hijos;
    Nodo *padre = nullptr; // null for the document element
};

struct Documento
{
    std::unique_ptr<Nodo> raiz; // the document element
    QString texto;              // every character of the document, for the separators
};

bool EsEspacioXML(const QString &texto)
{
    for (QChar c : texto)
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
            return false;
    return true;
}

Nodo *Agregar(Nodo *padre, TipoNodo tipo)
{
    auto nodo = std::make_unique<Nodo>();
    nodo->tipo = tipo;
    nodo->padre = padre;
    padre->hijos.push_back(std::move(nodo));
    return padre->hijos.back().get();
}

// Builds the tree with the stream reader, which never resolves external
// entities: a reference to one is left out of the text.
Documento Analizar(const QByteArray &bytes, const QString &texto, bool desdeTexto)
{
    QXmlStreamReader lector;
    if (desdeTexto)
        lector.addData(texto);
    else
        lector.addData(bytes);
    // Without namespace processing names stay as written and declarations
    // arrive as ordinary attributes in document order.
    lector.setNamespaceProcessing(false);

    Documento documento;
    QString &caracteres = documento.texto;
    Nodo *actual = nullptr;
    QString textoPendiente;
    auto cerrarTexto = [&] {
        // Adjacent pieces form one text node; whitespace-only ones are dropped.
        if (actual && !EsEspacioXML(textoPendiente)) {
            Nodo *nodo = Agregar(actual, TipoNodo::Texto);
            nodo->nombre = QStringLiteral("#text");
            nodo->valor = textoPendiente;
        }
        textoPendiente.clear();
    };

    while (!lector.atEnd()) {
        switch (lector.readNext()) {
        case QXmlStreamReader::StartElement: {
            cerrarTexto();
            auto elemento = std::make_unique<Nodo>();
            elemento->tipo = TipoNodo::Elemento;
            elemento->nombre = lector.qualifiedName().toString();
            for (const QXmlStreamAttribute &atributo : lector.attributes())
                elemento->atributos.append({atributo.qualifiedName().toString(), atributo.value().toString()});
            caracteres += elemento->nombre;
            for (const auto &[nombre, valor] : elemento->atributos)
                caracteres += nombre + valor;
            if (actual) {
                elemento->padre = actual;
                actual->hijos.push_back(std::move(elemento));
                actual = actual->hijos.back().get();
            } else {
                documento.raiz = std::move(elemento);
                actual = documento.raiz.get();
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            cerrarTexto();
            actual = actual->padre;
            break;
        case QXmlStreamReader::Characters:
            caracteres += lector.text();
            if (lector.isCDATA()) {
                cerrarTexto();
                Nodo *nodo = Agregar(actual, TipoNodo::CData);
                nodo->nombre = QStringLiteral("#cdata-section");
                nodo->valor = lector.text().toString();
            } else if (actual) {
                textoPendiente += lector.text();
            }
            break;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
            caracteres += lector.text().toString() + lector.processingInstructionTarget().toString() +
                          lector.processingInstructionData().toString();
            if (actual) {
                cerrarTexto();
                Agregar(actual, TipoNodo::Otro);
            }
            break;
        default:
            break;
        }
    }
    if (lector.hasError())
        throw EXMLError(QStringLiteral("%1 (línea %2, columna %3)")
                            .arg(lector.errorString())
                            .arg(lector.lineNumber())
                            .arg(lector.columnNumber())
                            .toStdString());
    if (!documento.raiz)
        throw EXMLError("El documento XML no tiene elemento raíz");

    if (!desdeTexto) {
        const QByteArray codificacion = lector.documentEncoding().toLatin1();
        QStringDecoder decodificador(codificacion.isEmpty() ? "UTF-8" : codificacion.constData());
        if (decodificador.isValid())
            caracteres += decodificador.decode(bytes);
    } else {
        caracteres += texto;
    }
    return documento;
}

Documento Cargar(const QString &nombreArchivo, const QString &texto)
{
    if (nombreArchivo.isEmpty())
        return Analizar(QByteArray(), texto, true);
    QFile fichero(nombreArchivo);
    if (!fichero.open(QIODevice::ReadOnly))
        throw EXMLError("No se puede abrir " + nombreArchivo.toStdString() + ": " +
                        fichero.errorString().toStdString());
    return Analizar(fichero.readAll(), QString(), false);
}

void BuscarElementos(const Nodo *nodo, const QString &nombre, QList<const Nodo *> &encontrados)
{
    if (nodo->tipo != TipoNodo::Elemento)
        return;
    if (nodo->nombre == nombre)
        encontrados.append(nodo);
    for (const auto &hijo : nodo->hijos)
        BuscarElementos(hijo.get(), nombre, encontrados);
}

// Dotted path from the document element down to the element itself.
QString Ruta(const Nodo *elemento)
{
    QStringList nombres;
    for (const Nodo *n = elemento; n; n = n->padre)
        nombres.prepend(n->nombre);
    return nombres.join(u'.');
}

QString Items(const Nodo *elemento, QChar SA)
{
    QString items;
    for (const auto &[nombre, valor] : elemento->atributos)
        items += nombre + u'=' + valor + SA;
    return items;
}

// The attributes of the element and of every ancestor, innermost first.
QString ItemsHastaRaiz(const Nodo *elemento, QChar SA)
{
    QString items;
    for (const Nodo *n = elemento; n; n = n->padre)
        items += Items(n, SA);
    return items;
}

QString RecorrerNodosXML(const QList<const Nodo *> &nodos, QChar SA, QChar SL)
{
    QString texto;
    for (const Nodo *nodo : nodos) {
        if (!nodo->hijos.empty()) {
            QList<const Nodo *> hijos;
            for (const auto &hijo : nodo->hijos)
                hijos.append(hijo.get());
            texto += kCRLF + (nodo->padre ? Ruta(nodo->padre) : QString()) + kCRLF + RecorrerNodosXML(hijos, SA, SL);
        } else if (nodo->tipo == TipoNodo::Texto) {
            texto += Ruta(nodo->padre) + u' ' + ItemsHastaRaiz(nodo->padre, SA) + QStringLiteral("Texto=") +
                     nodo->valor + SA + kCRLF;
        } else if (nodo->tipo == TipoNodo::CData) {
            QString valor = nodo->valor;
            valor.replace(u'\n', SL);
            texto += Ruta(nodo->padre) + u' ' + ItemsHastaRaiz(nodo->padre, SA) + QStringLiteral("CData=") + valor +
                     SA + kCRLF;
        } else if (nodo->tipo == TipoNodo::Elemento && !nodo->atributos.isEmpty()) {
            const QString ancestros = nodo->padre ? ItemsHastaRaiz(nodo->padre, SA) : QString();
            texto += kCRLF + Ruta(nodo) + u' ' + ancestros + Items(nodo, SA) + kCRLF;
        }
    }
    return texto;
}

// The lines of a text as a string list of the platform reads them: no empty
// line after a final line break.
QStringList Lineas(const QString &texto)
{
    QStringList lineas = texto.split(kCRLF);
    if (!lineas.isEmpty() && lineas.last().isEmpty())
        lineas.removeLast();
    return lineas;
}

// The value of the name=value item named `atributo` (case ignored) of a field.
QString ValorDeCampo(const QString &campo, const QString &atributo, QChar SA, QChar SL)
{
    for (const QString &item : campo.split(SA)) {
        const qsizetype igual = item.indexOf(u'=');
        if (igual >= 0 && QStringView(item).left(igual).compare(atributo, Qt::CaseInsensitive) == 0) {
            QString valor = item.mid(igual + 1);
            valor.replace(SL, kCRLF);
            return valor;
        }
    }
    return QString();
}

// The separator as one character; a null character when every code up to 255
// occurs in the text.
QChar PrimerCaracterNoUsado(const QString &texto)
{
    const QString caracter = CaracterNoUsado(texto);
    return caracter.isEmpty() ? QChar() : caracter.at(0);
}

} // namespace

bool ContieneTodos(const QString &Texto, const QString &Patrones)
{
    if (Patrones.isEmpty())
        return true;
    for (const QString &parte : Patrones.split(u'|'))
        if (!Texto.contains(parte))
            return false;
    return true;
}

QString GetAtributosEtiquetaXML(const QString &NombreArchivoXML, const QString &TextoXML,
                                const QString &FullQualyfiedTagName, QString &SeparadorAtributo,
                                QString &SeparadorCampo, QString &SeparadorCRLF)
{
    const Documento documento = Cargar(NombreArchivoXML, TextoXML);
    const QString &T = FullQualyfiedTagName;

    QList<const Nodo *> inicio;
    BuscarElementos(documento.raiz.get(), T.section(u'.', 0, 0), inicio);

    const QChar SA = PrimerCaracterNoUsado(documento.texto);
    const QChar SC = PrimerCaracterNoUsado(documento.texto + SA);
    const QChar SL = PrimerCaracterNoUsado(documento.texto + SA + SC);
    SeparadorAtributo = SA;
    SeparadorCampo = SC;
    SeparadorCRLF = SL;

    QString resultado;
    const QString plano = RecorrerNodosXML(inicio, SA, SL);
    for (const QString &L : plano.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
        if (!L.contains(T))
            continue;
        if (L == T)
            resultado += kCRLF;
        const qsizetype blanco = L.indexOf(u' ');
        const QString resto = blanco < 0 ? QString() : L.mid(blanco + 1);
        if (resto.isEmpty() || L == T)
            continue;
        const QString nombre = L.left(blanco).mid(T.size() + 1);
        resultado += nombre.isEmpty() ? resto + SC : nombre + u':' + resto + SC;
    }

    QStringList registros = Lineas(resultado);
    if (!registros.isEmpty() && registros.first().isEmpty())
        registros.removeFirst();
    QString texto;
    for (const QString &registro : registros)
        texto += registro + kCRLF;
    return texto;
}

QString GetValorAtributoXML(const QString &NombreArchivoXML, const QString &TextoXML, const QString &Etiqueta,
                            const QString &Atributo, const QString &MatchCampo, const QString &MatchAtributo,
                            int MatchRegistro)
{
    QString SA, SC, SL;
    const QString registros = GetAtributosEtiquetaXML(NombreArchivoXML, TextoXML, Etiqueta, SA, SC, SL);
    if (registros.isEmpty())
        return QString();
    if (MatchCampo.isEmpty())
        return ValorDeCampo(registros.section(SC, 0, 0), Atributo, SA[0], SL[0]);
    if (MatchAtributo.isEmpty() && MatchRegistro == 0)
        return QString();

    const QString prefijo = MatchCampo + u':';
    int numero = 0;
    for (const QString &registro : Lineas(registros)) {
        ++numero;
        const bool elegido = MatchRegistro == 0 ? ContieneTodos(registro, MatchAtributo) : MatchRegistro == numero;
        if (!elegido)
            continue;
        for (const QString &campo : registro.split(SC, Qt::SkipEmptyParts))
            if (campo.startsWith(prefijo) && ContieneTodos(campo, MatchAtributo))
                return ValorDeCampo(campo.mid(prefijo.size()), Atributo, SA[0], SL[0]);
    }
    return QString();
}

} // namespace qvn
