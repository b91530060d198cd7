// Series numbering, the server's time, named record locks, line counters and
// the insert that takes the next free number; the lock and the numbering are
// also tried by two processes (the test binary runs itself again, see Hijo).
#include <support/SegundoPuesto.h>
#include <support/datos/ModuloFixture.h>

#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Funciones.h>
#include <genew/db/QVNTable.h>
#include <platform/os/Clock.h>

#include <QElapsedTimer>
#include <QSet>
#include <QThread>
#include <poll.h>
#include <unistd.h>
#include <utility>

namespace qvn::test {

using namespace qvn;

namespace {

// The tables are created by separate methods and not in a common set-up, so each test calls just
// the ones it needs.
class SeriesBloqueos : public ModuloFixture
{
protected:
    void CrearSeries()
    {
        Empresa(QStringLiteral("CREATE TABLE SERIE (Codigo INTEGER NOT NULL, NumeroDigitos SMALLINT NULL, "
                               "Funcion VARCHAR(50) NULL, CONSTRAINT SERIE_Clave1 PRIMARY KEY (Codigo))"));
        // Series 75 lies inside series 7 (750 to 759 within 700 to 799), which the overlap and
        // lookup checks rely on. Series 9 has ten digits, so its numbers don't fit in 32 bits.
        // Series 12 has as many digits as its code and so holds a single number.
        const QList<QVariantList> series = {{7, 3, QStringLiteral("Facturas")},
                                            {75, 3, QStringLiteral("Facturas Simplificadas")},
                                            {8, 3, QStringLiteral("Albaranes")},
                                            {9, 10, QStringLiteral("Facturas")},
                                            {12, 2, QStringLiteral("Pedidos")}};
        for (const QVariantList &s : series)
            Empresa(QStringLiteral("INSERT INTO SERIE (Codigo, NumeroDigitos, Funcion) VALUES (?, ?, ?)"), s);
    }
    void CrearNumeros()
    {
        // The primary key is what turns two programs choosing the same number into a refused
        // insert instead of a duplicate row.
        Empresa(QStringLiteral("CREATE TABLE NUMERO (Numero INTEGER NOT NULL, Origen VARCHAR(1) NULL, "
                               "CONSTRAINT NUMERO_Clave1 PRIMARY KEY (Numero))"));
    }
};

TEST_F(SeriesBloqueos, RangosSolapesYSerieDeUnNumero)
{
    Modulo();
    CrearSeries();
    // A range is the code filled up to NumeroDigitos with zeros and with nines: 7 with three
    // digits gives 700 to 799. Code 0 stands for the whole range up to 999999999, and 5, which
    // isn't stored, gives back just itself.
    const struct
    {
        qint64 codigo, minimo, maximo;
    } rangos[] = {{7, 700, 799}, {0, 0, 999999999}, {9, 9000000000LL, 9999999999LL}, {12, 12, 12}, {5, 5, 5}};
    for (const auto &r : rangos) {
        // Neither -1 is an expected limit, so an output that the call left untouched would show up
        // as a failure.
        qint64 minimo = -1, maximo = -1;
        modulo->GetRangoSerie(r.codigo, minimo, maximo);
        EXPECT_EQ(minimo, r.minimo) << r.codigo;
        EXPECT_EQ(maximo, r.maximo) << r.codigo;
    }
    // 75 is reported because its numbers fall within those of 7, while nothing falls within 800 to
    // 899. The name with an apostrophe must give an empty result and not a broken statement.
    EXPECT_EQ(modulo->GetSerieSolapada(QStringLiteral("7")), QStringLiteral("75"));
    EXPECT_EQ(modulo->GetSerieSolapada(QStringLiteral("8")), QString());
    EXPECT_EQ(modulo->GetSerieSolapada(QStringLiteral("O'Brien")), QString());
    EXPECT_EQ(modulo->GetFuncionSerie(75), QStringLiteral("Facturas Simplificadas"));

    // When several series hold the number, the narrower one wins: 750 belongs to 7 and 75, and
    // gives 75. The function is compared as a prefix without regard to case, so "Facturas" also
    // fits "Facturas Simplificadas". A series whose function doesn't match gives 0, as for 850
    // with "Facturas", and the % in "Fact%" is an ordinary character, not a wildcard.
    const struct
    {
        qint64 numero;
        const char *funcion;
        qint64 serie;
    } numeros[] = {{750, "Facturas", 75},
                   {720, "Facturas", 7},
                   {750, "", 75},
                   {850, "Facturas", 0},
                   {850, "", 8},
                   {9000000123LL, "Facturas", 9},
                   {750, "FACTURAS SIMPLIF", 75},
                   {750, "Albaranes", 0},
                   {750, "O'Brien", 0},
                   {750, "Fact%", 0},
                   {12, "Pedidos", 12}};
    for (const auto &n : numeros)
        EXPECT_EQ(modulo->GetSerie(n.numero, QString::fromUtf8(n.funcion)), n.serie) << n.numero << n.funcion;
    // The odd inputs above must also pass silently: a statement broken by the apostrophe might
    // return 0 and still show a message.
    EXPECT_TRUE(mensajes.Textos().isEmpty()) << mensajes.Textos().join(u'\n').toStdString();
}

TEST_F(SeriesBloqueos, FechaYHoraDelServidorDelRelojDelPrograma)
{
    Modulo();
    // The clock is fixed so that exact texts can be compared. The 250 milliseconds check that
    // fractions are left out of the result.
    Clock::Set(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 250)));
    EXPECT_EQ(modulo->GetServerDateTime(QStringLiteral("Date")), QStringLiteral("05/03/2024"));
    EXPECT_EQ(modulo->GetServerDateTime(QStringLiteral("Time")), QStringLiteral("14:07:09"));
    EXPECT_EQ(modulo->GetServerDateTime(QStringLiteral("DateTime")), QStringLiteral("05/03/2024 14:07:09"));
    EXPECT_EQ(modulo->GetServerDateTime(), QStringLiteral("05/03/2024 14:07:09"));
    // The clock is shared by the whole program, so it must be released or later tests would run at
    // this fixed time. The checks above are EXPECT, not ASSERT, so a failed one still reaches this
    // line.
    Clock::Reset();
}

TEST_F(SeriesBloqueos, InsercionConElSiguienteNumeroLibre)
{
    Modulo();
    CrearNumeros();
    Empresa(QStringLiteral("INSERT INTO NUMERO (Numero) VALUES (1)"));
    Empresa(QStringLiteral("INSERT INTO NUMERO (Numero) VALUES (2)"));
    const QString insercion = QStringLiteral("INSERT INTO NUMERO (Numero, Origen) VALUES (:N, 'A')");
    // The search starts at 1 and moves up by one on each key clash. 1 and 2 are taken, so the
    // third attempt stores 3 and that number is returned as text.
    EXPECT_EQ(modulo->DoInsertarRegistro(insercion, QStringLiteral(":N"), 1), QStringLiteral("3"));
    // With a single attempt allowed, 1 is tried, found taken, and the clash is returned as text
    // starting with "Error.". A limit of 0 gives the same clash below, so one attempt is made even
    // then.
    const QString error =
        modulo->DoInsertarRegistro(insercion, QStringLiteral(":N"), 1, QStringLiteral("MaxIteraciones=1"));
    EXPECT_TRUE(error.startsWith(QLatin1String("Error."))) << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String("PRIMARY KEY"))) << error.toStdString();
    EXPECT_TRUE(modulo->DoInsertarRegistro(insercion, QStringLiteral(":N"), 1, QStringLiteral("MaxIteraciones=0"))
                    .contains(QLatin1String("PRIMARY KEY")));
    EXPECT_EQ(
        modulo->DoInsertarRegistro(insercion, QStringLiteral(":N"), 1, QStringLiteral("MaxIteraciones=Ilimitadas")),
        QStringLiteral("4"));

    // A failure other than a taken key is not retried and fails the open transaction.
    ASSERT_TRUE(IniciarTransaccion());
    const QString otro = modulo->DoInsertarRegistro(QStringLiteral("INSERT INTO NUMERO (Numero, Nada) VALUES (:N)"),
                                                    QStringLiteral(":N"), 10);
    EXPECT_TRUE(otro.startsWith(QLatin1String("Error."))) << otro.toStdString();
    EXPECT_TRUE(TransaccionConError);
    EXPECT_FALSE(FinalizarTransaccion());
    // A key clash inside a transaction is not a failure of the transaction.
    ASSERT_TRUE(IniciarTransaccion());
    // 4 was stored above, so this insert clashes once inside the transaction before it stores 5,
    // and the transaction must still be able to finish.
    EXPECT_EQ(modulo->DoInsertarRegistro(insercion, QStringLiteral(":N"), 4), QStringLiteral("5"));
    EXPECT_TRUE(FinalizarTransaccion());
    // Rows 1 to 5 and no more: the failed transaction left nothing behind.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM NUMERO")).toInt(), 5);
}

TEST_F(SeriesBloqueos, ContadoresDeLinea)
{
    Modulo();
    Empresa(QStringLiteral("CREATE TABLE LINEA (Pedido INTEGER NOT NULL, Linea INTEGER NOT NULL, Texto VARCHAR(20) "
                           "NULL, CONSTRAINT LINEA_Clave1 PRIMARY KEY (Pedido, Linea))"));
    Empresa(QStringLiteral("CREATE TABLE LINEATXT (Pedido VARCHAR(10) NOT NULL, Linea VARCHAR(10) NOT NULL, "
                           "CONSTRAINT LINEATXT_Clave1 PRIMARY KEY (Pedido, Linea))"));
    Empresa(QStringLiteral("INSERT INTO LINEA (Pedido, Linea) VALUES (1, 0)"));
    for (int linea : {10, 20, 30, 1500})
        Empresa(QStringLiteral("INSERT INTO LINEA (Pedido, Linea) VALUES (2, ?)"), {linea});
    for (const char *linea : {"9", "10", "X"})
        Empresa(QStringLiteral("INSERT INTO LINEATXT (Pedido, Linea) VALUES ('O''Brien', ?)"),
                {QString::fromUtf8(linea)});

    // The counter works from the current record: the leading key fields (here Pedido) limit the
    // rows, and the last one is counted. That is why FindKey must come before each change of
    // order.
    TQVNTable *lineas = TablaEmpresa(QStringLiteral("LINEA"));
    ASSERT_TRUE(lineas->FindKey({1, 0}));
    EXPECT_EQ(modulo->ContadorLinea(lineas, 10), 10);
    ASSERT_TRUE(lineas->FindKey({2, 10}));
    // A limit of -1 means no limit on that side. Up to 999 the highest line of order 2 is 30, so
    // the next is 40, and 1500 is ignored. Between 1000 and 1999 it is 1500, giving 1501. From
    // 2000 on there are no lines, and the result is the step itself, 1, not 2001.
    EXPECT_EQ(modulo->ContadorLinea(lineas, 10, -1, 999), 40);
    EXPECT_EQ(modulo->ContadorLinea(lineas, 1, 1000, 1999), 1501);
    EXPECT_EQ(modulo->ContadorLinea(lineas, 1, 2000, -1), 1);

    TQVNTable *textos = TablaEmpresa(QStringLiteral("LINEATXT"));
    ASSERT_TRUE(textos->FindKey({QStringLiteral("O'Brien"), QStringLiteral("9")}));
    // The column is text, but its values must be compared as numbers: 10 is the highest, giving
    // 11. Compared as text, "9" would come after "10", and "X" after both.
    EXPECT_EQ(modulo->ContadorLinea(textos, 1), 11);

    // Given a table name there is no current record, so the first key column is counted over the
    // whole table: the highest Pedido is 2, giving 3. A table that doesn't exist gives the step.
    EXPECT_EQ(modulo->ContadorLinea(QStringLiteral("LINEA"), 1), 3);
    EXPECT_EQ(modulo->ContadorLinea(QStringLiteral("NOEXISTE"), 5), 5);
}

TEST_F(SeriesBloqueos, BloqueosConNombreDentroDeUnPrograma)
{
    Modulo();
    modulo->LockTableON(QStringLiteral("Facturación"));
    modulo->LockTableON(QStringLiteral("Facturación")); // does not nest
    modulo->LockTableON(QStringLiteral("Nuevo Contacto"));
    // LOCKTAB keeps one row for each name, however often that name is locked. The rows stay after
    // the release and are used again, so the count is still 2 at the end.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM LOCKTAB")).toInt(), 2);
    modulo->LockTableOFF();
    modulo->LockTableON(QStringLiteral("Facturación")); // the row exists already
    modulo->LockTableOFF();
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM LOCKTAB")).toInt(), 2);
}

// ---- two processes ----

struct TResultadoHijo
{
    QString Salida;
    int Codigo = -1;
};

// Runs the numbering and the locks from two processes over the same data folder. The tests start
// this binary again through Lanzar, and that process runs Hijo, where the mode chooses its part.
// The two keep step by lines of text: the child prints a word when it reaches a point, and the
// parent writes a line to let it go on.
class DosProcesos : public SeriesBloqueos
{
protected:
    std::unique_ptr<SegundoPuesto> Lanzar(const QString &modo)
    {
        return std::make_unique<SegundoPuesto>(QStringLiteral("DosProcesos.Hijo"), Carpeta(), modo);
    }
    // Whether LockTableON of the name was refused as locked by another user.
    bool Rechazado(const QString &nombre)
    {
        try {
            modulo->LockTableON(nombre);
            modulo->LockTableOFF();
            return false;
        } catch (const sql::SqlError &error) {
            EXPECT_EQ(error.kind(), sql::SqlError::Kind::Locked);
            EXPECT_TRUE(error.text().contains(QLatin1String("Record locked by another user")));
            return true;
        }
    }
    // Takes one number and stores a row with it; the number when it was stored.
    std::optional<qint64> Numerar(const QString &via, bool transaccion, const QString &origen)
    {
        if (transaccion && !IniciarTransaccion())
            return std::nullopt;
        std::optional<qint64> numero;
        if (via == u"contador") {
            const QString r = modulo->DoInsertarRegistro(QStringLiteral("INSERT INTO NUMERO (Numero, Origen) VALUES "
                                                                        "(:N, ") +
                                                             Entrecomillar(origen) + QLatin1Char(')'),
                                                         QStringLiteral(":N"), modulo->ContadorLinea("NUMERO", 1));
            // A failure comes back as an error text, which doesn't convert to a number, so numero
            // stays empty.
            bool ok = false;
            const qint64 n = r.toLongLong(&ok);
            if (ok)
                numero = n;
        } else {
            modulo->LockTableON(QStringLiteral("Numeración"));
            const qint64 n = modulo->ContadorLinea(QStringLiteral("NUMERO"), 1);
            // An empty answer means that the insert succeeded. Only then does the number count as
            // taken.
            if (EjecutarSentenciaSQL(QStringLiteral("INSERT INTO NUMERO (Numero, Origen) VALUES (") +
                                         QString::number(n) + QStringLiteral(", ") + Entrecomillar(origen) +
                                         QLatin1Char(')'),
                                     QStringLiteral("Database"), QStringLiteral("Silenciosa"))
                    .isEmpty())
                numero = n;
        }
        // If the transaction can't be completed its row isn't stored, so the number is withdrawn.
        // The caller must get only numbers that exist in the table.
        if (transaccion && !FinalizarTransaccion())
            numero.reset();
        // The lock goes after the transaction has finished. Released earlier, it would let the
        // other process read the highest number before this row was visible: both could see 41 and
        // choose 42.
        if (via != u"contador")
            modulo->LockTableOFF();
        return numero;
    }
    // Takes `cuantos` numbers, trying a failed one again (at most 50 times in a row).
    QList<qint64> Numerar(const QString &via, bool transaccion, const QString &origen, int cuantos)
    {
        QList<qint64> dados;
        int fallos = 0;
        while (dados.size() < cuantos && fallos < 50) {
            if (const auto n = Numerar(via, transaccion, origen)) {
                dados << *n;
                fallos = 0;
            } else {
                ++fallos;
            }
        }
        return dados;
    }
};

// The second process's side; skipped when the binary runs on its own.
TEST_F(DosProcesos, Hijo)
{
    SOLO_SEGUNDO_PUESTO();
    const QString modo = SegundoPuesto::Modo();
    Modulo();
    mensajes.Respuestas.clear();
    if (modo == u"bloqueo") {
        modulo->LockTableON(QStringLiteral("Facturación"));
        printf("TOMADO\n");
        // Output to another process is buffered in blocks, so without the flush the word could
        // stay here while the first process waits for it.
        fflush(stdout);
        char linea[16];
        // Holds the lock until the first process writes a line. In the SIGKILL round no line comes
        // and the process dies here with the lock still held.
        if (fgets(linea, sizeof linea, stdin))
            modulo->LockTableOFF();
        printf("LIBERADO\n");
        fflush(stdout);
        // Staying alive shows that the lock was freed by LockTableOFF and not by the end of this
        // process.
        QThread::sleep(60); // the first process ends it
        return;
    }
    if (modo == u"lectura") {
        // A long listing: a read left open for up to 30 seconds, or until the first process has saved its rows.
        auto lectura = Conexion(QStringLiteral("Database"))->Prepare(QStringLiteral("SELECT Numero FROM NUMERO"));
        lectura->Execute();
        // One row is read and counted, and the statement is left open on it, so the read is in
        // progress while the other process saves.
        int leidas = lectura->Next() ? 1 : 0;
        printf("LEYENDO\n");
        fflush(stdout);
        // Waits for a line or for 30000 ms, whichever comes first. Either way the remaining rows
        // are then read and counted.
        pollfd entrada{STDIN_FILENO, POLLIN, 0};
        ::poll(&entrada, 1, 30000);
        while (lectura->Next())
            ++leidas;
        printf("LEIDAS %d\n", leidas);
        fflush(stdout);
        return;
    }
    if (modo == u"recuento") {
        // A long listing running: a count over the table joined with itself ten times, which its command
        // timeout stops after 30 seconds; the first row it reads says so.
        sql::Registry::RegisterScalarFunction(QStringLiteral("fnAvisoLectura"), 1, [](const QVariantList &) {
            // exchange returns the old value, so just the first call prints. The function returns
            // 1 for any row, so the condition removes none and the count keeps its full length.
            static bool avisado = false;
            if (!std::exchange(avisado, true)) {
                printf("LEYENDO\n");
                fflush(stdout);
            }
            return QVariant(1);
        });
        auto conexion = Conexion(QStringLiteral("Database"));
        // The options are copied and put back with one change, so the connection's other settings
        // stay as they were.
        sql::ConnectionOptions opciones = conexion->Options();
        opciones.commandTimeoutMs = 30000;
        conexion->SetOptions(opciones);
        QElapsedTimer reloj;
        reloj.start();
        try {
            // The table has 10 rows when this starts, so ten copies joined without a condition
            // make 10^10 combinations, far more than can be counted before the timeout.
            auto recuento = conexion->Prepare(
                QStringLiteral("SELECT COUNT(*) FROM NUMERO a, NUMERO b, NUMERO c, NUMERO d, NUMERO e, NUMERO f, "
                               "NUMERO g, NUMERO h, NUMERO i, NUMERO j WHERE dbo.fnAvisoLectura(a.Numero) = 1"));
            recuento->Execute();
            printf("CONTADAS %lld\n", recuento->Next() ? recuento->Value(0).toLongLong() : -1);
        } catch (const sql::SqlError &error) {
            printf("PARADA %lld %s\n", static_cast<long long>(reloj.elapsed()), qPrintable(error.text()));
        }
        fflush(stdout);
        return;
    }
    const QStringList partes = modo.split(u':'); // numeracion:via:transaccion
    // Both processes number at once: this one waits, set up, for the first one's word.
    printf("LISTO\n");
    fflush(stdout);
    char linea[16];
    // If the input closes without a line, the first process is gone and no numbers are taken.
    if (!fgets(linea, sizeof linea, stdin))
        return;
    // The origin "H" marks this process's rows, so the first process can compare them with the
    // list printed below. The parent uses "P".
    const QList<qint64> dados = Numerar(partes.value(1), partes.value(2) == u"1", QStringLiteral("H"), 1000);
    QStringList textos;
    for (qint64 n : dados)
        textos << QString::number(n);
    printf("DADOS %s\n", qPrintable(textos.join(u',')));
    fflush(stdout);
}

TEST_F(DosProcesos, UnBloqueoTomadoPorOtroProgramaSeRechazaHastaQueSeLibera)
{
    Modulo();
    // A short wait of 200 ms makes each refusal come quickly. The lambda starts from default
    // options and changes only that one.
    Conexion(QStringLiteral("Database"))->SetOptions([] {
        sql::ConnectionOptions opciones;
        opciones.busyTimeoutMs = 200;
        return opciones;
    }());
    // The lock is lost in two ways: the holder releases it, or it is killed and never runs
    // LockTableOFF. In both cases it must be free afterwards.
    for (const bool matar : {false, true}) {
        SCOPED_TRACE(matar ? "SIGKILL" : "LockTableOFF");
        auto hijo = Lanzar(QStringLiteral("bloqueo"));
        ASSERT_TRUE(hijo->EsperarTexto("TOMADO"));
        EXPECT_TRUE(Rechazado(QStringLiteral("Facturación")));
        // Another name can be locked meanwhile, so a lock covers its own name and not the whole of
        // LOCKTAB.
        EXPECT_FALSE(Rechazado(QStringLiteral("Nuevo Contacto")));
        if (matar) {
            hijo->Matar();
        } else {
            hijo->Escribir("liberar");
            // Waiting for the word makes sure that the release has happened before the lock is
            // tried again.
            EXPECT_TRUE(hijo->EsperarTexto("LIBERADO"));
        }
        EXPECT_FALSE(Rechazado(QStringLiteral("Facturación")));
        hijo->Matar();
    }
}

// While another program runs a long listing, every save of this one goes through at once: a reader never
// holds up a writer, whether its read is left open on a row ("lectura") or runs for 30 seconds ("recuento").
TEST_F(DosProcesos, UnaLecturaLargaDeOtroProgramaNoDetieneLasAltas)
{
    Modulo();
    CrearNumeros();
    // A save held up by the reader would wait as long as this busy timeout, so the slowest save
    // has to stay below it.
    const int espera = Conexion(QStringLiteral("Database"))->Options().busyTimeoutMs;
    for (const QString &modo : {QStringLiteral("lectura"), QStringLiteral("recuento")}) {
        SCOPED_TRACE(modo.toStdString());
        // Each round starts again from rows 1 to 10, so the first save must get 11 and the
        // hundredth 110.
        Empresa(QStringLiteral("DELETE FROM NUMERO"));
        for (int n = 1; n <= 10; ++n)
            Empresa(QStringLiteral("INSERT INTO NUMERO (Numero, Origen) VALUES (?, 'L')"), {n});
        auto hijo = Lanzar(modo);
        ASSERT_TRUE(hijo->EsperarTexto("LEYENDO"));
        QElapsedTimer lectura, reloj;
        lectura.start();
        qint64 mayor = 0;
        for (int i = 0; i < 100; ++i) {
            // Restarted for each save, the clock also covers ContadorLinea, which reads the table
            // before the insert.
            reloj.start();
            const QString numero =
                modulo->DoInsertarRegistro(QStringLiteral("INSERT INTO NUMERO (Numero, Origen) VALUES (:N, 'P')"),
                                           QStringLiteral(":N"), modulo->ContadorLinea(QStringLiteral("NUMERO"), 1));
            mayor = std::max(mayor, reloj.elapsed());
            ASSERT_EQ(numero, QString::number(11 + i)) << "save " << i << ": " << numero.toStdString();
        }
        EXPECT_LT(mayor, espera);
        EXPECT_TRUE(hijo->EnMarcha()); // the listing was still open for every save
        if (modo == u"lectura") {
            // Any line wakes the child from its wait. It then finishes its read, which must count
            // the 10 rows present when it began and none of the 100 saved since.
            hijo->Escribir("fin");
            hijo->EsperarTexto("LEIDAS");
            // it read on as the table stood
            EXPECT_TRUE(hijo->Salida().contains("LEIDAS 10")) << hijo->Salida().toStdString();
        } else {
            EXPECT_EQ(hijo->Esperar(60), 0) << hijo->Salida().toStdString();
            // stopped by its timeout, not done
            EXPECT_TRUE(hijo->Salida().contains("PARADA")) << hijo->Salida().toStdString();
            // The measure begins once LEYENDO has arrived, a little after the count started, so
            // the limit is 25 seconds and not 30.
            EXPECT_GE(lectura.elapsed(), 25000) << "the count ran its 30 seconds beside the saves";
        }
        EXPECT_EQ(hijo->Esperar(10), 0) << hijo->Salida().toStdString();
        EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM NUMERO")).toInt(), 110);
    }
}

TEST_F(DosProcesos, NumeracionSinDuplicadosNiHuecos)
{
    Modulo();
    CrearNumeros();
    int intercaladas = 0; // runs where one process took numbers between the other's
    for (const QString &via : {QStringLiteral("contador"), QStringLiteral("bloqueo")})
        for (const bool transaccion : {false, true}) {
            SCOPED_TRACE((via + (transaccion ? QStringLiteral(" en transacción") : QString())).toStdString());
            Empresa(QStringLiteral("DELETE FROM NUMERO"));
            auto hijo = Lanzar(QStringLiteral("numeracion:%1:%2").arg(via).arg(transaccion ? 1 : 0));
            // The child is already set up when it gets the word, so its start-up time doesn't let
            // this process take all its numbers first.
            ASSERT_TRUE(hijo->EsperarTexto("LISTO"));
            hijo->Escribir("ya");
            const QList<qint64> mios = Numerar(via, transaccion, QStringLiteral("P"), 1000);
            EXPECT_EQ(hijo->Esperar(), 0) << hijo->Salida().right(2000).toStdString();
            const QString salida = QString::fromUtf8(hijo->Salida());
            // Takes the text between "DADOS " and the end of that line, leaving out anything else
            // the child printed.
            const QString linea = salida.section(QStringLiteral("DADOS "), 1).section(u'\n', 0, 0);
            QList<qint64> suyos;
            for (const QString &n : linea.split(u',', Qt::SkipEmptyParts))
                suyos << n.toLongLong();
            ASSERT_EQ(mios.size(), 1000);
            // This must stop the test: an empty list has no smallest or largest element, and the
            // iterators are dereferenced just below.
            ASSERT_EQ(suyos.size(), 1000) << salida.right(2000).toStdString();
            const auto extremos = std::minmax_element(suyos.begin(), suyos.end());
            const qint64 primero = *extremos.first, ultimo = *extremos.second;
            // A number of this process between the child's lowest and highest shows that they took
            // turns. If the child had 1 to 1000 and this one 1001 to 2000, the run wouldn't count.
            if (std::any_of(mios.begin(), mios.end(), [&](qint64 n) { return n > primero && n < ultimo; }))
                ++intercaladas;

            // The key forbids duplicates, so 2000 rows running from 1 to 2000 leave no room for a
            // gap.
            EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM NUMERO")).toInt(), 2000);
            EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT MIN(Numero) FROM NUMERO")).toInt(), 1);
            EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT MAX(Numero) FROM NUMERO")).toInt(), 2000);
            // Every number a process was given is a row that process wrote.
            for (const auto &[origen, dados] : {std::pair{QStringLiteral("P"), mios}, {QStringLiteral("H"), suyos}}) {
                // Equal sizes mean that no number was handed out twice to one process. Comparing
                // the set with the rows of that origin finds both a number without a row and a row
                // whose number was never reported.
                const QSet<qint64> unicos(dados.begin(), dados.end());
                EXPECT_EQ(unicos.size(), dados.size());
                auto consulta = Conexion(QStringLiteral("Database"))
                                    ->Prepare(QStringLiteral("SELECT Numero FROM NUMERO WHERE Origen = ?"));
                consulta->Bind(0, origen);
                consulta->Execute();
                QSet<qint64> escritos;
                while (consulta->Next())
                    escritos.insert(consulta->Value(0).toLongLong());
                EXPECT_EQ(escritos, unicos) << origen.toStdString();
            }
        }
    // The engine's writers take turns without a queue, so one run may go in one block; not all four.
    EXPECT_GE(intercaladas, 1);
}

} // namespace

} // namespace qvn::test
