#pragma once
// The level chart as the main window lays it out: look, axes, sub-axes and
// label columns. Start values only; InitChart and the recalculation set the
// ranges, the kind switch which electric columns show.
class LevelChart;

// Gives `chart` its look and creates the sub-axes: two on the left (Pa, the
// hidden Pa2), three on the right (mV, dBV, dBFS). Safe to call again.
void applyLevelChartDesign(LevelChart &chart);
