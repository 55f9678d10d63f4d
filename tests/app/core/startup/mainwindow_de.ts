<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>StartupTest</name>
    <message>
        <source>Start Test</source>
        <translation>Test starten</translation>
    </message>
</context>
</TS>
