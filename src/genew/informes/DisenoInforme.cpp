/*
 * Holds a report design while it is edited: Listas keeps the definition's item lists, Opciones the
 * layout, and Formato a title, an item and a width per column. Cargar fills them from a stored
 * definition and Definicion joins them again. Removing or retitling items changes Listas alone, so
 * SincronizarFormato has to run before columns are moved or the design is saved.
 * MoverColumnaFormato goes the other way and rebuilds the column list from Formato, so a stale
 * Formato would bring removed columns back. A width of -1 marks a column that is left out of the
 * width sums.
 */
#include <genew/informes/DisenoInforme.h>

#include <genew/data/Funciones.h>
#include <platform/rtl/Conversions.h>
#include <platform/rtl/Formatting.h>

#include <cmath>

namespace qvn {

namespace {

// Order, group and sum items name an expression column by this prefix and its title, not by its
// formula.
const QString Expresion = QStringLiteral("_Expresion AS ");
constexpr int AnchoColumnaPorDefecto = 64;

// Strips the outer quotes and then halves the doubled ones: 'It''s' becomes It's. The size check
// keeps a lone quote character from counting as both ends.
QString SinComillas(QString Titulo)
{
    if (Titulo.size() >= 2 && Titulo.startsWith(u'\'') && Titulo.endsWith(u'\''))
        Titulo = Titulo.mid(1, Titulo.size() - 2);
    return Titulo.replace(QStringLiteral("''"), QStringLiteral("'"));
}

bool EsExpresion(const QString &Elemento)
{
    return Elemento.contains(u'(');
}

// The field name of a plain column item: after the table's ".", without its title.
QString CampoDe(const QString &Elemento)
{
    return TextoAntesDe(TextoDespuesDe(Elemento, QStringLiteral(".")), AliasColumna);
}

void Quitar(QStringList &Lista, const std::function<bool(const QString &)> &Condicion)
{
    Lista.removeIf(Condicion);
}

// Lists the plain columns of the wanted types first and the expressions after them, under their
// "_Expresion AS" name and without repeats. An expression's type is not consulted;
// SoloExpresionesConTitulo admits just those that start with "(" and carry a title.
QStringList OpcionesPorTipo(const QStringList &Columnas, const QStringList &Tipos,
                            const std::function<QString(const QString &)> &TipoCampo, bool SoloExpresionesConTitulo)
{
    QStringList Opciones;
    for (const QString &Columna : Columnas) {
        if (!EsExpresion(Columna) && Tipos.contains(TipoCampo(TextoAntesDe(Columna, QStringLiteral(" ")))))
            Opciones << Columna;
    }
    for (const QString &Columna : Columnas) {
        const bool Expresion_ = SoloExpresionesConTitulo ? Columna.startsWith(u'(') && Columna.contains(AliasColumna)
                                                         : EsExpresion(Columna);
        if (Expresion_ && !Opciones.contains(Expresion + TextoDespuesDe(Columna, AliasColumna)))
            Opciones << Expresion + TextoDespuesDe(Columna, AliasColumna);
    }
    return Opciones;
}

} // namespace

// The translation comes last, so the result is for display; TituloActualColumna gives the same
// title untranslated.
QString TDisenoInforme::TituloColumna(const QString &Elemento) const
{
    const QString Titulo = Elemento.contains(AliasColumna)
                               ? SinComillas(TextoDespuesDe(Elemento, AliasColumna))
                               : AbreviarTexto(TextoDespuesDe(Elemento, QStringLiteral(".")), 1);
    return Traducir(Titulo);
}

bool TDisenoInforme::EsColumnaGrupo(const QString &Elemento) const
{
    // A plain column stands in Grupos as its own item, an expression under its "_Expresion AS"
    // name, so both forms are looked up.
    return Listas.Grupos.contains(Elemento) ||
           Listas.Grupos.contains(Expresion + TextoDespuesDe(Elemento, AliasColumna));
}

double TDisenoInforme::AnchoPaginaPixeles() const
{
    return double(AnchoPaginaMilimetros(Opciones.OrientacionApaisada)) * PixelesPorMilimetro;
}

void TDisenoInforme::Cargar(const TDefinicionInforme &Definicion)
{
    Listas = Definicion;
    // The options must be read before the widths: the percentages below are taken of a page width
    // that depends on the orientation.
    Opciones = OpcionesInformeDeTexto(Definicion.Opciones);
    Formato.clear();
    for (const QString &Columna : Listas.Columnas)
        Formato.push_back({TituloColumna(Columna), Columna, AnchoColumnaPorDefecto});
    const QStringList Entradas = EntradasFormatoColumnas(Definicion.FormatoColumnas, int(Formato.size()));
    FormatoFijado = !Entradas.isEmpty();
    for (int i = 0; i < Entradas.size(); ++i) {
        // On a portrait page of 210 mm, 50 becomes the pixels of 105 mm, rounded. -1 passes
        // through unchanged, and an entry that is no number gives 0.
        const double Porcentaje = StrToFloatDef(Entradas[i], 0);
        Formato[size_t(i)].Ancho = Porcentaje == -1 ? -1 : int(std::lround(Porcentaje * AnchoPaginaPixeles() / 100));
    }
}

QString TDisenoInforme::AnchosColumnas() const
{
    // An empty text stands for widths not fixed; on loading it, Cargar leaves every column at the
    // default of 64.
    if (!FormatoFijado || Formato.empty())
        return {};
    QString Texto;
    for (const TColumnaFormato &C : Formato)
        Texto += (C.Ancho == -1 ? QStringLiteral("-1") : FloatToStr(C.Ancho / AnchoPaginaPixeles() * 100)) + u'|';
    return Texto;
}

TDefinicionInforme TDisenoInforme::Definicion() const
{
    TDefinicionInforme D = Listas;
    // The widths and options inside Listas date from Cargar, so the current ones are written over
    // them.
    D.FormatoColumnas = AnchosColumnas();
    D.Opciones = TextoOpcionesInforme(Opciones);
    return D;
}

void TDisenoInforme::EliminarTabla(const QString &Tabla)
{
    const auto DeLaTabla = [&](const QString &E) { return TextoAntesDe(E, QStringLiteral(".")) == Tabla; };
    // A restriction or link can also name the table further on, as B in "A.Id = B.Id". The space
    // before the name keeps table B from matching "SUB.Id".
    const auto NombraTabla = [&](const QString &E) { return DeLaTabla(E) || E.contains(u' ' + Tabla + u'.'); };
    for (QStringList *Lista : {&Listas.Columnas, &Listas.Ordenacion, &Listas.Grupos, &Listas.Sumatorios})
        Quitar(*Lista, DeLaTabla);
    Quitar(Listas.Restricciones, NombraTabla);
    Quitar(Listas.Vinculos, NombraTabla);
    Listas.Tablas.removeAll(Tabla);
}

void TDisenoInforme::EliminarColumna(int Indice)
{
    if (Indice < 0 || Indice >= Listas.Columnas.size())
        return;
    // For a plain column the text before the first space is table and field, so removing "A.Fecha
    // AS 'Dia'" also takes "A.Fecha DESC" out of the order list.
    const QString Clave = TextoAntesDe(Listas.Columnas[Indice], QStringLiteral(" "));
    for (QStringList *Lista : {&Listas.Ordenacion, &Listas.Grupos, &Listas.Sumatorios})
        Quitar(*Lista, [&](const QString &E) { return TextoAntesDe(E, QStringLiteral(" ")) == Clave; });
    Listas.Columnas.removeAt(Indice);
}

QString TDisenoInforme::CampoColumna(int Indice) const
{
    // value() yields an empty item for an index out of range, which the [] operator does not
    // allow.
    const QString &Elemento = Listas.Columnas.value(Indice);
    return EsExpresion(Elemento) ? QStringLiteral("Expresion") : CampoDe(Elemento);
}

QString TDisenoInforme::TituloActualColumna(int Indice) const
{
    const QString &Elemento = Listas.Columnas.value(Indice);
    return Elemento.contains(AliasColumna) ? SinComillas(TextoDespuesDe(Elemento, AliasColumna))
                                           : AbreviarTexto(CampoColumna(Indice), 1);
}

bool TDisenoInforme::RetitularColumna(int Indice, const QString &Titulo)
{
    // A comma is refused because the new item is also copied into the order, group and sum lists,
    // which are stored without escaping: the title would come back split in two.
    if (Indice < 0 || Indice >= Listas.Columnas.size() || Titulo.contains(u','))
        return false;
    const QString Anterior = Listas.Columnas[Indice];
    QString Nuevo;
    if (EsExpresion(Anterior)) {
        Nuevo = TextoAntesDe(Anterior, AliasColumna) + AliasColumna + Entrecomillar(Titulo);
    } else {
        const QString Campo = CampoDe(Anterior);
        Nuevo = TextoAntesDe(Anterior, QStringLiteral(".")) + u'.' + Campo;
        // A title that is empty or equals the field name, abbreviated or not, adds no alias, so
        // the item returns to its plain form.
        if (!Titulo.isEmpty() && Titulo != AbreviarTexto(Campo, 1) && Titulo != Campo)
            Nuevo += AliasColumna + Entrecomillar(Titulo);
    }
    Listas.Columnas[Indice] = Nuevo;
    const QString Clave = TextoAntesDe(Nuevo, AliasColumna);
    // An expression's order, group and sum items name it by its title.
    const QString ExpresionAnterior = Expresion + TextoDespuesDe(Anterior, AliasColumna);
    const QString ExpresionNueva = Expresion + TextoDespuesDe(Nuevo, AliasColumna);
    for (QStringList *Lista : {&Listas.Ordenacion, &Listas.Grupos, &Listas.Sumatorios})
        for (QString &E : *Lista) {
            // The second branch exchanges just the old name at the start of the item, so an
            // expression sorted in descending order keeps its " DESC" after the new title.
            if (TextoAntesDe(E, AliasColumna) == Clave)
                E = Nuevo;
            else if (EsExpresion(Anterior) && Anterior.contains(AliasColumna) &&
                     TextoAntesDe(E, QStringLiteral(" DESC")) == ExpresionAnterior)
                E.replace(0, ExpresionAnterior.size(), ExpresionNueva);
        }
    return true;
}

void TDisenoInforme::InvertirOrden(int Indice)
{
    if (Indice < 0 || Indice >= Listas.Ordenacion.size())
        return;
    QString &E = Listas.Ordenacion[Indice];
    // Ascending order has no mark, so taking out the 5 characters of " DESC" or appending them is
    // the whole switch.
    const int Desc = E.indexOf(QLatin1String(" DESC"));
    if (Desc >= 0)
        E.remove(Desc, 5);
    else
        E += QStringLiteral(" DESC");
}

QStringList TDisenoInforme::OpcionesOrdenacion() const
{
    QStringList Opciones_;
    for (const QString &Columna : Listas.Columnas)
        Opciones_ << (EsExpresion(Columna) ? Expresion + TextoDespuesDe(Columna, AliasColumna) : Columna);
    return Opciones_;
}

QStringList TDisenoInforme::OpcionesGrupos(const std::function<QString(const QString &)> &TipoCampo) const
{
    return OpcionesPorTipo(Listas.Columnas,
                           {QStringLiteral("ftString"), QStringLiteral("ftInteger"), QStringLiteral("ftSmallint"),
                            QStringLiteral("ftDateTime")},
                           TipoCampo, false);
}

QStringList TDisenoInforme::OpcionesSumatorios(const std::function<QString(const QString &)> &TipoCampo) const
{
    return OpcionesPorTipo(Listas.Columnas, {QStringLiteral("ftFloat"), QStringLiteral("ftBCD")}, TipoCampo, true);
}

void TDisenoInforme::AgregarNuevos(QStringList &Lista, const QStringList &Elegidos)
{
    // The check runs against the growing list, so a repeat within Elegidos is dropped as well.
    for (const QString &E : Elegidos)
        if (!E.isEmpty() && !Lista.contains(E))
            Lista << E;
}

void TDisenoInforme::SincronizarFormato(const std::function<int(const QString &)> &AnchoTexto)
{
    std::vector<TColumnaFormato> Nuevo;
    for (const QString &Columna : Listas.Columnas) {
        const QString Titulo = TituloColumna(Columna);
        const QString Clave = TextoAntesDe(Columna, AliasColumna);
        // The earlier entry is found by the item without its title, so a retitled column keeps its
        // width.
        const auto Previa = std::find_if(Formato.begin(), Formato.end(), [&](const TColumnaFormato &C) {
            return TextoAntesDe(C.Elemento, AliasColumna) == Clave;
        });
        // A new column starts at its title's measured width plus 8: 50 gives 58. A group column
        // that already had an entry turns to -1, and one that has left the groups goes back to the
        // measured width, as its old -1 is not reused.
        int Ancho = AnchoTexto(Titulo) + 8;
        if (Previa != Formato.end() && EsColumnaGrupo(Columna))
            Ancho = -1;
        else if (Previa != Formato.end() && Previa->Ancho != -1)
            Ancho = Previa->Ancho;
        Nuevo.push_back({Titulo, Columna, Ancho});
    }
    Formato = std::move(Nuevo);
    FormatoFijado = !Formato.empty();
}

void TDisenoInforme::AjustarAnchosColumnas(int Milimetros)
{
    // Each counted column adds its width plus 1 for the gap after it. The last gap does not count,
    // hence the T - 1 below.
    const auto Total = [&] {
        int T = 0;
        for (const TColumnaFormato &C : Formato)
            if (C.Ancho != -1)
                T += C.Ancho + 1;
        return T;
    };
    const int T = Total();
    // Stops when no column counts, or when a single one has width 0, where T - 1 would make the
    // division below fail.
    if (T < 2)
        return;
    const qint64 Objetivo = qint64(Milimetros) * PixelesPorMilimetro;
    for (TColumnaFormato &C : Formato)
        if (C.Ancho != -1)
            C.Ancho = int(Objetivo * C.Ancho / (T - 1));
    // The gaps do not scale and the division truncates, so the last column takes the difference
    // unless it is -1. Widths 100 and 100 with a target of 402 pixels: T - 1 is 201, both become
    // 200, the total with its gap is 401, and the last one grows to 201.
    const int Ajustado = Total();
    if (!Formato.empty() && Formato.back().Ancho != -1 && Ajustado - 1 != Objetivo)
        Formato.back().Ancho += int(Objetivo - (Ajustado - 1));
}

void TDisenoInforme::MoverColumnaFormato(int Desde, int Hasta)
{
    const int N = int(Formato.size());
    if (Desde < 0 || Desde >= N || Hasta < 0 || Hasta >= N || Desde == Hasta)
        return;
    const TColumnaFormato C = Formato[size_t(Desde)];
    // Hasta is the final position, counted once the column is taken out: moving 0 to 2 in A, B, C,
    // D leaves B, C, D and then gives B, C, A, D.
    Formato.erase(Formato.begin() + Desde);
    Formato.insert(Formato.begin() + Hasta, C);
    Listas.Columnas.clear();
    for (const TColumnaFormato &F : Formato)
        Listas.Columnas << F.Elemento;
}

} // namespace qvn
