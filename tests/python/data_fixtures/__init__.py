"""Sample answers of the data service and helpers shared by the data binding tests."""
