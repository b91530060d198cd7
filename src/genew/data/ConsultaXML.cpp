#include "ConsultaXML.h"

#include "Funciones.h"

#include <platform/rtl/Textos.h>

#include <QFile>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <vector>

namespace qvn {

namespace {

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

// The nodes are kept in document order (each element before its
// descendants), so that a subtree is a run of consecutive nodes and the
// document is walked without recursion.
struct Nodo
{
    TipoNodo tipo = TipoNodo::Otro;
    int padre = -1; // -1 for the document element
    int fin = 0;    // one past the last node of its subtree
    QString nombre;
    QString valor;
    QList<std::pair<QString, QString>> atributos;

    bool TieneHijos(int indice) const { return fin > indice + 1; }
};

struct Documento
{
    std::vector<Nodo> nodos; // nodos[0] is the document element
    QString texto;           // every character of the document, for the separators
};

bool EsEspacioXML(const QString &texto)
{
    for (QChar c : texto)
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
            return false;
    return true;
}

// Builds the node list with the stream reader, which never resolves external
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
    std::vector<Nodo> &nodos = documento.nodos;
    QString &caracteres = documento.texto;
    std::vector<int> abiertos; // the open elements, outermost first
    QString textoPendiente;
    auto agregar = [&](TipoNodo tipo, const QString &nombre, const QString &valor) {
        Nodo nodo;
        nodo.tipo = tipo;
        nodo.padre = abiertos.back();
        nodo.fin = int(nodos.size()) + 1;
        nodo.nombre = nombre;
        nodo.valor = valor;
        nodos.push_back(std::move(nodo));
    };
    auto cerrarTexto = [&] {
        // Adjacent pieces form one text node; whitespace-only ones are dropped.
        if (!abiertos.empty() && !EsEspacioXML(textoPendiente))
            agregar(TipoNodo::Texto, QStringLiteral("#text"), textoPendiente);
        textoPendiente.clear();
    };

    while (!lector.atEnd()) {
        switch (lector.readNext()) {
        case QXmlStreamReader::StartElement: {
            cerrarTexto();
            if (int(abiertos.size()) >= kNivelesMaximosXML)
                throw EXMLError(QStringLiteral("El documento XML anida más de %1 niveles de elementos (línea %2)")
                                    .arg(kNivelesMaximosXML)
                                    .arg(lector.lineNumber())
                                    .toStdString());
            Nodo elemento;
            elemento.tipo = TipoNodo::Elemento;
            elemento.padre = abiertos.empty() ? -1 : abiertos.back();
            elemento.nombre = lector.qualifiedName().toString();
            for (const QXmlStreamAttribute &atributo : lector.attributes())
                elemento.atributos.append({atributo.qualifiedName().toString(), atributo.value().toString()});
            caracteres += elemento.nombre;
            for (const auto &[nombre, valor] : elemento.atributos)
                caracteres += nombre + valor;
            abiertos.push_back(int(nodos.size()));
            nodos.push_back(std::move(elemento));
            break;
        }
        case QXmlStreamReader::EndElement:
            cerrarTexto();
            nodos[abiertos.back()].fin = int(nodos.size());
            abiertos.pop_back();
            break;
        case QXmlStreamReader::Characters:
            caracteres += lector.text();
            if (abiertos.empty()) // outside the document element nothing holds it
                break;
            if (lector.isCDATA()) {
                cerrarTexto();
                agregar(TipoNodo::CData, QStringLiteral("#cdata-section"), lector.text().toString());
            } else {
                textoPendiente += lector.text();
            }
            break;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
            caracteres += lector.text().toString() + lector.processingInstructionTarget().toString() +
                          lector.processingInstructionData().toString();
            if (!abiertos.empty()) {
                cerrarTexto();
                agregar(TipoNodo::Otro, QString(), QString());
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
    if (nodos.empty())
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

QString Items(const Nodo &elemento, QChar SA)
{
    QString items;
    for (const auto &[nombre, valor] : elemento.atributos)
        items += nombre + u'=' + valor + SA;
    return items;
}

// What the records take of the flattening lines of one piece that hold T:
// a line equal to T starts a new record, any other line adds a field.
void AnadirCampos(const QString &pieza, const QString &T, QChar SC, QString &resultado)
{
    if (!pieza.contains(T))
        return;
    qsizetype inicio = 0;
    while (inicio < pieza.size()) {
        qsizetype fin = inicio;
        while (fin < pieza.size() && pieza[fin] != u'\r' && pieza[fin] != u'\n')
            ++fin;
        const QStringView L = QStringView(pieza).mid(inicio, fin - inicio);
        inicio = fin + 1;
        if (L.isEmpty() || !L.contains(T))
            continue;
        if (L == T) {
            resultado += CRLF;
            continue;
        }
        const qsizetype blanco = L.indexOf(u' ');
        if (blanco < 0 || blanco + 1 == L.size())
            continue;
        const QStringView resto = L.mid(blanco + 1);
        const QStringView nombre = L.left(blanco).mid(std::min<qsizetype>(T.size() + 1, blanco));
        if (!nombre.isEmpty()) {
            resultado += nombre;
            resultado += u':';
        }
        resultado += resto;
        resultado += SC;
    }
}

// The flattening of every element named as the path's first part, reduced to
// the record text. Each node's flattening piece depends on the node alone (its
// path and its ancestors' attributes), so the flattening of an element is the
// run of pieces of its subtree: one walk over the document computes each piece
// once, and an element nested in another element of the starting list repeats
// its run, as the walk over the starting list does.
QString Registros(const Documento &documento, const QString &T, QChar SA, QChar SC, QChar SL)
{
    const QString primero = T.section(u'.', 0, 0);
    const std::vector<Nodo> &nodos = documento.nodos;

    struct Nivel
    {
        int nodo;
        QString ruta;  // dotted path from the document element down to it
        QString items; // its attributes and its ancestors', innermost first
        bool enLista;  // it or an ancestor is in the starting list
    };
    std::vector<Nivel> cadena; // the ancestors of the current node
    std::vector<int> inicios;
    std::vector<std::pair<int, QString>> campos; // node, what its piece adds to the records

    for (int i = 0; i < int(nodos.size()); ++i) {
        const Nodo &nodo = nodos[i];
        while (!cadena.empty() && cadena.back().nodo != nodo.padre)
            cadena.pop_back();
        const Nivel *padre = cadena.empty() ? nullptr : &cadena.back();
        const bool esElemento = nodo.tipo == TipoNodo::Elemento;
        bool enLista = padre && padre->enLista;
        if (esElemento && nodo.nombre == primero) {
            inicios.push_back(i);
            enLista = true;
        }
        const QString ruta = !esElemento ? QString() : padre ? padre->ruta + u'.' + nodo.nombre : nodo.nombre;

        if (enLista) {
            QString pieza;
            if (nodo.TieneHijos(i))
                pieza = padre ? padre->ruta : QString();
            else if (nodo.tipo == TipoNodo::Texto)
                pieza = padre->ruta + u' ' + padre->items + QStringLiteral("Texto=") + nodo.valor + SA;
            else if (nodo.tipo == TipoNodo::CData)
                pieza = padre->ruta + u' ' + padre->items + QStringLiteral("CData=") +
                        QString(nodo.valor).replace(u'\n', SL) + SA;
            else if (esElemento && !nodo.atributos.isEmpty())
                pieza = ruta + u' ' + (padre ? padre->items : QString()) + Items(nodo, SA);
            QString anadido;
            AnadirCampos(pieza, T, SC, anadido);
            if (!anadido.isEmpty())
                campos.emplace_back(i, std::move(anadido));
        }
        if (esElemento && nodo.TieneHijos(i))
            cadena.push_back({i, ruta, Items(nodo, SA) + (padre ? padre->items : QString()), enLista});
    }

    QString resultado;
    for (const int inicio : inicios) {
        auto campo = std::lower_bound(campos.begin(), campos.end(), inicio,
                                      [](const auto &c, int nodo) { return c.first < nodo; });
        for (; campo != campos.end() && campo->first < nodos[inicio].fin; ++campo)
            resultado += campo->second;
    }
    return resultado;
}

// The lines of a text as a string list of the platform reads them: no empty
// line after a final line break.
QStringList Lineas(const QString &texto)
{
    QStringList lineas = texto.split(CRLF);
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
            valor.replace(SL, CRLF);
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
    const QChar SA = PrimerCaracterNoUsado(documento.texto);
    const QChar SC = PrimerCaracterNoUsado(documento.texto + SA);
    const QChar SL = PrimerCaracterNoUsado(documento.texto + SA + SC);
    SeparadorAtributo = SA;
    SeparadorCampo = SC;
    SeparadorCRLF = SL;

    QStringList registros = Lineas(Registros(documento, FullQualyfiedTagName, SA, SC, SL));
    if (!registros.isEmpty() && registros.first().isEmpty())
        registros.removeFirst();
    QString texto;
    for (const QString &registro : registros)
        texto += registro + CRLF;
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
