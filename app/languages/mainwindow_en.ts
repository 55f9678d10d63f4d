<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- The English base: the texts as the program has them, so that choosing English applies them again. -->
<TS version="2.1" language="en_US">
<context>
    <name>MainWindow</name>
    <message>
        <source>GlintraxAPEX</source>
        <translation>GlintraxAPEX</translation>
    </message>
    <message>
        <source>File</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Open Image</source>
        <translation>Open Image</translation>
    </message>
    <message>
        <source>Open Overlay</source>
        <translation>Open Overlay</translation>
    </message>
    <message>
        <source>Save Image</source>
        <translation>Save Image</translation>
    </message>
    <message>
        <source>Save As Image</source>
        <translation>Save As Image</translation>
    </message>
    <message>
        <source>View</source>
        <translation>View</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>Full Screen</translation>
    </message>
    <message>
        <source>Instrument</source>
        <translation>Instrument</translation>
    </message>
    <message>
        <source>DUT</source>
        <translation>DUT</translation>
    </message>
    <message>
        <source>MiniMap</source>
        <translation>MiniMap</translation>
    </message>
    <message>
        <source>Images</source>
        <translation>Images</translation>
    </message>
    <message>
        <source>Low Mag</source>
        <translation>Low Mag</translation>
    </message>
    <message>
        <source>Results</source>
        <translation>Results</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Overlay</source>
        <translation>Overlay</translation>
    </message>
    <message>
        <source>Save Test</source>
        <translation>Save Test</translation>
    </message>
    <message>
        <source>3D View</source>
        <translation>3D View</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Work Flow</source>
        <translation>Work Flow</translation>
    </message>
    <message>
        <source>Result Table</source>
        <translation>Result Table</translation>
    </message>
    <message>
        <source>DUT Mode</source>
        <translation>DUT Mode</translation>
    </message>
    <message>
        <source>LiveStream</source>
        <translation>LiveStream</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>Camera</translation>
    </message>
    <message>
        <source>Analysis</source>
        <translation>Analysis</translation>
    </message>
    <message>
        <source>Auto Exposure</source>
        <translation>Auto Exposure</translation>
    </message>
    <message>
        <source>Gain</source>
        <translation>Gain</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>Zone</source>
        <translation>Zone</translation>
    </message>
    <message>
        <source># Defects</source>
        <translation># Defects</translation>
    </message>
    <message>
        <source>PASS/FAIL</source>
        <translation>PASS/FAIL</translation>
    </message>
    <message>
        <source># Scratches</source>
        <translation># Scratches</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Area (um)</source>
        <translation>Area (um)</translation>
    </message>
    <message>
        <source>Diameter (um)</source>
        <translation>Diameter (um)</translation>
    </message>
    <message>
        <source>CenterX (um)</source>
        <translation>CenterX (um)</translation>
    </message>
    <message>
        <source>CenterY (um)</source>
        <translation>CenterY (um)</translation>
    </message>
    <message>
        <source>Min Radius (um)</source>
        <translation>Min Radius (um)</translation>
    </message>
    <message>
        <source>Max Radius (um)</source>
        <translation>Max Radius (um)</translation>
    </message>
    <message>
        <source>Width (um)</source>
        <translation>Width (um)</translation>
    </message>
    <message>
        <source>Length (um)</source>
        <translation>Length (um)</translation>
    </message>
    <message>
        <source>IntersectsCore</source>
        <translation>IntersectsCore</translation>
    </message>
    <message>
        <source>Fit In View</source>
        <translation>Fit In View</translation>
    </message>
    <message>
        <source>Center</source>
        <translation>Center</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>Zoom In</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>Zoom Out</translation>
    </message>
    <message>
        <source>Zoom Window</source>
        <translation>Zoom Window</translation>
    </message>
    <message>
        <source>Rectangle</source>
        <translation>Rectangle</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>Circle</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>Scribble</source>
        <translation>Scribble</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Region of Interest</source>
        <translation>Region of Interest</translation>
    </message>
    <message>
        <source>Drawing</source>
        <translation>Drawing</translation>
    </message>
    <message>
        <source>Fiber</source>
        <translation>Fiber</translation>
    </message>
    <message>
        <source>Analyze</source>
        <translation>Analyze</translation>
    </message>
    <message>
        <source>FullScreen</source>
        <translation>FullScreen</translation>
    </message>
    <message>
        <source>Split Screen</source>
        <translation>Split Screen</translation>
    </message>
    <message>
        <source>FPS: 0</source>
        <translation>FPS: 0</translation>
    </message>
</context>
<context>
    <name>StartupWin</name>
    <message>
        <source>Instrument Mode</source>
        <translation>Instrument Mode</translation>
    </message>
    <message>
        <source>Configuration Setup</source>
        <translation>Configuration Setup</translation>
    </message>
    <message>
        <source>DUT AWARE Mode</source>
        <translation>DUT AWARE Mode</translation>
    </message>
    <message>
        <source>Start new test script</source>
        <translation>Start new test script</translation>
    </message>
    <message>
        <source>Database</source>
        <translation>Database</translation>
    </message>
    <message>
        <source>Using SQ
database</source>
        <translation>Using SQ
database</translation>
    </message>
    <message>
        <source>Reports</source>
        <translation>Reports</translation>
    </message>
    <message>
        <source>Test Results</source>
        <translation>Test Results</translation>
    </message>
    <message>
        <source>Profiles</source>
        <translation>Profiles</translation>
    </message>
    <message>
        <source>Access Level</source>
        <translation>Access Level</translation>
    </message>
    <message>
        <source>Logged in as User</source>
        <translation>Logged in as User</translation>
    </message>
</context>
</TS>
