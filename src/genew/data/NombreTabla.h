// A table name as the program writes it ("PEDIDO", "dbo.PEDIDO",
// "QVNGENERAL.dbo.USUARIO", "Db..T") resolved once into its database, owner,
// table and kind, so that the layers that open, create and name a table carry
// one answer instead of reading the name again each.
#pragma once

#include <QString>

namespace qvn {

struct TNombreTabla
{
    enum class TTipo
    {
        Empresa,  // a table of the active company's database
        General,  // a shared table of the general database
        Temporal, // "TEMP..." (longer than 8 characters): a work table of one session
    };

    QString Escrito;     // the name as written
    QString BaseDatos;   // "Db" of "Db.dbo.T"; empty without one
    QString Propietario; // "dbo" of "dbo.T" and "Db.dbo.T"; empty without one
    QString Tabla;       // "T": the part after the last "."
    // Shared by every company: without a database, one of the general
    // database's tables; with one, the general database (its alias,
    // ParametrosAplicacion.AliasBaseDatosGeneral).
    bool General = false;
    bool Temporal = false;

    TTipo Tipo() const { return Temporal ? TTipo::Temporal : General ? TTipo::General : TTipo::Empresa; }
    // The name without its owner: "dbo.T" gives "T"; a name with a database
    // ("Db.dbo.T") or without an owner stays as written.
    QString SinPropietario() const;
    // The physical name: as written when it has an owner or a database, or for
    // a temporary table when the general database's name is a path
    // (NombreBaseDatosGeneral holds "\" or ":"); else "dbo." + the name.
    QString Real() const;
};

TNombreTabla ResolverNombreTabla(const QString &Nombre);

} // namespace qvn
